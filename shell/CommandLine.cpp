#include "shell/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Qt's own options, which QGuiApplication takes out of the arguments when it
// starts; the parser must know them only to let them pass.
struct ToolkitOption {
  const char* name;
  bool takesValue;
};
// clang-format off
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},      {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},        {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true},  {"display", true},            {"geometry", true},
    {"title", true},         {"name", true},               {"style", true},
    {"stylesheet", true},    {"session", true},            {"qmljsdebugger", true},
    {"reverse", false},      {"widgetcount", false},       {"nograb", false},
    {"dograb", false},       {"sync", false},
};
// clang-format on

QString usageHint(const QString& program)
{
  return QStringLiteral("Try '%1 --help' for the options.").arg(program);
}

CommandLine failure(const QString& program, const QString& message)
{
  CommandLine line;
  line.ExitStatus = kUsageStatus;
  line.Error = QStringLiteral("%1: %2\n%3\n").arg(program, message, usageHint(program));
  return line;
}

std::optional<long long> wholeNumber(const QString& text, long long least)
{
  bool ok = false;
  const long long value = text.toLongLong(&ok);
  if (!ok || value < least)
    return std::nullopt;
  return value;
}

} // namespace

CommandLine ReadCommandLine(const QStringList& arguments)
{
  const QString program = QStringLiteral("nubivent");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Animated procedural clouds in real time. Without options the demo runs until "
                     "its window is closed or Escape is pressed."));
  // Qt's own options are written with one dash and a whole word.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, QStringLiteral("Show this help and end."));
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Show the version and end."));
  const QCommandLineOption size(
      QStringLiteral("size"),
      QStringLiteral("The image area and panels together, in logical pixels "
                     "(default 800x680)."),
      QStringLiteral("WxH"));
  const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                      QStringLiteral("Start full screen (F11 toggles it)."));
  const QCommandLineOption swapInterval(
      QStringLiteral("swap-interval"),
      QStringLiteral("Vertical blanks to wait for between frames: 0 (the default) draws as fast as "
                     "possible, 1 follows the display where the driver offers it."),
      QStringLiteral("N"));
  const QCommandLineOption frames(QStringLiteral("frames"),
                                  QStringLiteral("Draw N frames, then end as Escape does."),
                                  QStringLiteral("N"));
  const QCommandLineOption seconds(QStringLiteral("seconds"),
                                   QStringLiteral("Run for S seconds, then end as Escape does."),
                                   QStringLiteral("S"));
  const QCommandLineOption benchmark(
      QStringLiteral("benchmark"),
      QStringLiteral("When the run ends, print the frames, seconds, mean, median, 1 % low and 99th "
                     "percentile frame time, renderer, GL version and window size."));
  const QCommandLineOption results(QStringLiteral("results"),
                                   QStringLiteral("Write the benchmark's report to FILE as JSON."),
                                   QStringLiteral("FILE"));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save the image area as a PNG after the run (after the first frame when the "
                     "run has no length), then end."),
      QStringLiteral("FILE.png"));
  parser.addOptions({help, version, size, fullScreen, swapInterval, frames, seconds, benchmark,
                     results, screenshot});
  for (const ToolkitOption& option : kToolkitOptions) {
    QCommandLineOption passed(QString::fromLatin1(option.name));
    if (option.takesValue)
      passed.setValueName(QStringLiteral("value"));
    passed.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(passed);
  }

  if (!parser.parse(arguments))
    return failure(program, parser.errorText());
  if (!parser.positionalArguments().isEmpty())
    return failure(
        program,
        QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

  CommandLine line;
  if (parser.isSet(help)) {
    line.ExitStatus = 0;
    QString text = parser.helpText();
    text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                 QStringLiteral("Usage: ") + program);
    line.Output =
        text +
        QStringLiteral("\nKeys: Escape ends; + cycles the sky, quad and torus; 1 and 2 lower and\n"
                       "raise the first cloud scale, 3 and 4 the second; Page Up and Page Down\n"
                       "tilt the camera; F11 toggles full screen. A click on a colour panel picks\n"
                       "its colour.\n");
    return line;
  }
  if (parser.isSet(version)) {
    line.ExitStatus = 0;
    line.Output = QStringLiteral("nubivent %1\n").arg(QStringLiteral(NUBIVENT_VERSION));
    return line;
  }

  RunOptions& o = line.Options;
  if (parser.isSet(size)) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"))
            .match(parser.value(size));
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
      return failure(program, QStringLiteral("--size wants WIDTHxHEIGHT, each 1 to 16384, not '%1'")
                                  .arg(parser.value(size)));
    o.Size = QSize(width, height);
  }
  o.FullScreen = parser.isSet(fullScreen);
  if (parser.isSet(swapInterval)) {
    const auto value = wholeNumber(parser.value(swapInterval), 0);
    if (!value || *value > 8)
      return failure(program,
                     QStringLiteral("--swap-interval wants a whole number from 0 to 8, not '%1'")
                         .arg(parser.value(swapInterval)));
    o.SwapInterval = int(*value);
  }
  if (parser.isSet(frames)) {
    o.Frames = wholeNumber(parser.value(frames), 1);
    if (!o.Frames)
      return failure(program, QStringLiteral("--frames wants a whole number of 1 or more, not '%1'")
                                  .arg(parser.value(frames)));
  }
  if (parser.isSet(seconds)) {
    bool ok = false;
    const double value = parser.value(seconds).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
      return failure(
          program,
          QStringLiteral("--seconds wants a number above 0, not '%1'").arg(parser.value(seconds)));
    o.Seconds = value;
  }
  o.Benchmark = parser.isSet(benchmark) || parser.isSet(results);
  // Start-up makes the program's folder the current one, so the files named
  // here are taken from where the program was started, now.
  const auto fromHere = [](const QString& name) {
    return name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
  };
  o.Results = fromHere(parser.value(results));
  o.Screenshot = fromHere(parser.value(screenshot));
  if (parser.isSet(screenshot) &&
      !o.Screenshot.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    return failure(program,
                   QStringLiteral("--screenshot wants a file name ending in .png, not '%1'")
                       .arg(o.Screenshot));
  return line;
}
