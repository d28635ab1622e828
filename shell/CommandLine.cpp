/*
 * Turns the program's arguments into run options, or into a text and exit status when the program
 * should end at once. The arguments are first parsed as a whole, which refuses unknown options and
 * stray words; help and version are answered next, and only then are the values read and checked
 * one by one. The first mistake ends the work and comes back as a finished error line. Nothing is
 * printed here: the caller gets the text in the result. Output files are tried out on disk, so
 * this has to run before the current directory changes.
 */
#include "shell/CommandLine.h"

#include "app/OptionValues.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Qt's own options, which QGuiApplication takes out of the arguments when it
// starts; the parser must know them only to let them pass.
struct ToolkitOption {
  const char* name;
  // Has to match what Qt expects: an option wrongly marked false would leave its value behind as a
  // stray word, and the command line would be refused.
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

// Every line the program prints itself begins with its name; a mistake on
// the command line is one line, with the way to the options in it.
CommandLine failure(const QString& program, const QString& message, bool withHint = true)
{
  CommandLine line;
  line.ExitStatus = kUsageStatus;
  // Both texts go in with one call to arg, so a "%1" that the user typed and the message quotes is
  // left as it is. The program name fills both places of %1.
  line.Error =
      withHint ? QStringLiteral("%1: %2 ('%1 --help' lists the options)\n").arg(program, message)
               : QStringLiteral("%1: %2\n").arg(program, message);
  return line;
}

// The parser's own sentences ("Unknown option 'bogus'.") in the program's
// style: lower case first, no full stop.
QString parserMessage(QString text)
{
  text = text.trimmed();
  if (text.endsWith(QLatin1Char('.')))
    text.chop(1);
  if (!text.isEmpty())
    text[0] = text[0].toLower();
  // Several errors arrive on separate lines; joining them keeps the report to one line.
  return text.replace(QLatin1Char('\n'), QLatin1String("; "));
}

// Found before any window opens: a file that could not be written at the
// end of a run would waste the run. The file is opened for writing without
// truncating it, so nothing the run would overwrite is lost, and one made
// here is removed again.
std::optional<QString> cannotWrite(const QString& option, const QString& path)
{
  // The folder is checked before the file, so that the message can name the part of the path that
  // is wrong instead of giving only the system's error text.
  const QFileInfo file(path);
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists())
    return QStringLiteral("%1: the folder %2 does not exist").arg(option, folder.filePath());
  if (!folder.isDir())
    return QStringLiteral("%1: %2 is not a folder").arg(option, folder.filePath());
  if (file.isDir())
    return QStringLiteral("%1: %2 is a folder").arg(option, path);
  const QByteArray name = QFile::encodeName(path);
  bool made = true;
  // O_EXCL makes the call fail with EEXIST when the name is taken, which is how a file made here
  // is told from one that was there before. O_NONBLOCK keeps a named pipe without a reader from
  // blocking start-up; the open fails instead.
  int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // errno comes from the second open if the name existed, otherwise from the first.
  if (fd < 0)
    return QStringLiteral("%1: cannot write %2: %3")
        .arg(option, path, QString::fromLocal8Bit(std::strerror(errno)));
  ::close(fd);
  // Unlinking without this test would delete a file the user already had.
  if (made)
    ::unlink(name.constData());
  return std::nullopt;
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
  // Help and version are declared as ordinary options, so that their texts are returned to the
  // caller like the rest.
  const QCommandLineOption help({"h", "help"}, QStringLiteral("Show this help and end."));
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Show the version and end."));
  const QCommandLineOption size(
      QStringLiteral("size"),
      QStringLiteral("The image area and panels together, in logical pixels, each side 1 to "
                     "16384 (default 800x680)."),
      QStringLiteral("WxH"));
  const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                      QStringLiteral("Start full screen (F11 toggles it)."));
  const QCommandLineOption swapInterval(
      QStringLiteral("swap-interval"),
      QStringLiteral("Vertical blanks to wait for between frames, 0 to 8: 0 (the default) draws "
                     "as fast as possible, 1 follows the display where the driver offers it."),
      QStringLiteral("N"));
  const QCommandLineOption frames(
      QStringLiteral("frames"),
      QStringLiteral("Draw N frames, then end as Escape does. A run with a length (--frames, "
                     "--seconds, --screenshot) draws on while its window is hidden, so it ends on "
                     "time; its frames count whether they were seen or not."),
      QStringLiteral("N"));
  const QCommandLineOption seconds(
      QStringLiteral("seconds"),
      QStringLiteral("Run for S seconds (above 0) from the first frame, then end as Escape does."),
      QStringLiteral("S"));
  const QCommandLineOption benchmark(
      QStringLiteral("benchmark"),
      QStringLiteral("When the run ends, print the frames, seconds, mean, median, 1 % low and 99th "
                     "percentile frame time, renderer, GL version and window size."));
  const QCommandLineOption results(
      QStringLiteral("results"),
      QStringLiteral("When the run ends, write the same report to FILE.json as JSON."),
      QStringLiteral("FILE.json"));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save the image area as a PNG after the run (after the first frame when the "
                     "run has no length), then end."),
      QStringLiteral("FILE.png"));
  parser.addOptions({help, version, size, fullScreen, swapInterval, frames, seconds, benchmark,
                     results, screenshot});
  // Registered before parsing, since the parser reports every option it does not know as an error.
  for (const ToolkitOption& option : kToolkitOptions) {
    QCommandLineOption passed(QString::fromLatin1(option.name));
    if (option.takesValue)
      passed.setValueName(QStringLiteral("value"));
    passed.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(passed);
  }

  // parse only reports failure, where process would print the message and exit by itself. For
  // "--bogus=3" the parser names "bogus"; the loops find the argument whose part before "="
  // matches it without its dashes, and report '--bogus'.
  if (!parser.parse(arguments)) {
    // Named as it was typed: the parser drops the dashes.
    for (const QString& unknown : parser.unknownOptionNames())
      for (const QString& argument : arguments.mid(1))
        if (argument.startsWith(QLatin1Char('-')) &&
            argument.section(QLatin1Char('='), 0, 0).remove(QRegularExpression("^-+")) == unknown)
          return failure(
              program,
              QStringLiteral("unknown option '%1'").arg(argument.section(QLatin1Char('='), 0, 0)));
    // Reached for other mistakes, such as an option whose value is missing.
    return failure(program, parserMessage(parser.errorText()));
  }
  if (!parser.positionalArguments().isEmpty())
    return failure(
        program,
        QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

  CommandLine line;
  // Help and version come before the values are read, so "--help --size x" still shows the help.
  // Help wins when both are given.
  if (parser.isSet(help)) {
    line.ExitStatus = 0;
    QString text = parser.helpText();
    // Replaces the one word after "Usage: ", so the text does not depend on the path the program
    // was started by.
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
    // NUBIVENT_VERSION must be defined as a string literal, as QStringLiteral takes nothing else.
    line.Output = QStringLiteral("nubivent %1\n").arg(QStringLiteral(NUBIVENT_VERSION));
    return line;
  }

  // A reference into the result: what is set here is returned with line. Options that were not
  // given and are tested with isSet first keep their defaults.
  RunOptions& o = line.Options;
  const auto text = [&](const QCommandLineOption& option) {
    return parser.value(option).toStdString();
  };
  if (parser.isSet(size)) {
    const auto read = ReadClientSize(text(size));
    // The typed value is filled in last, after the limit, so a "%1" inside it is not taken for a
    // placeholder. The messages below keep the same order.
    if (!read)
      return failure(program, QStringLiteral("--size wants WIDTHxHEIGHT, each 1 to %1, not '%2'")
                                  .arg(kLargestClientSide)
                                  .arg(parser.value(size)));
    o.Size = QSize(read->Width, read->Height);
  }
  o.FullScreen = parser.isSet(fullScreen);
  if (parser.isSet(swapInterval)) {
    const auto value = ReadWholeNumber(text(swapInterval), 0, kLargestSwapInterval);
    if (!value)
      return failure(program,
                     QStringLiteral("--swap-interval wants a whole number from 0 to %1, not '%2'")
                         .arg(kLargestSwapInterval)
                         .arg(parser.value(swapInterval)));
    o.SwapInterval = int(*value);
  }
  if (parser.isSet(frames)) {
    // The optional is stored as it is, and a failed read returns just below, so an empty value
    // never stands for a bad number in a returned run.
    o.Frames = ReadWholeNumber(text(frames), 1, std::numeric_limits<long long>::max());
    if (!o.Frames)
      return failure(program, QStringLiteral("--frames wants a whole number of 1 or more, not '%1'")
                                  .arg(parser.value(frames)));
  }
  if (parser.isSet(seconds)) {
    o.Seconds = ReadSeconds(text(seconds));
    if (!o.Seconds)
      return failure(program,
                     QStringLiteral("--seconds wants a number above 0 and at most %1, not '%2'")
                         .arg(qlonglong(kLongestRunSeconds))
                         .arg(parser.value(seconds)));
  }
  o.Benchmark = parser.isSet(benchmark);
  // Empty when the option was not given. The arguments themselves are not changed, so Qt can still
  // read its own options from them.
  o.Platform = parser.value(QStringLiteral("platform"));
  // Start-up makes the program's folder the current one, so the files named
  // here are taken from where the program was started, now.
  const auto fromHere = [](const QString& name) {
    return name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
  };
  struct Output {
    const QCommandLineOption& option;
    // Refers to the field in the run options, so assigning to it in the loop stores the path
    // there.
    QString& path;
    QLatin1String extension;
  };
  for (const Output& output : {Output{results, o.Results, QLatin1String(".json")},
                               Output{screenshot, o.Screenshot, QLatin1String(".png")}}) {
    if (!parser.isSet(output.option))
      continue;
    const QString name = QStringLiteral("--") + output.option.names().first();
    const QString given = parser.value(output.option);
    // Case does not matter, so "run.JSON" passes. The name needs something before the extension:
    // in "out/.png" the file name has 4 characters, no more than the extension, and is refused.
    if (!given.endsWith(output.extension, Qt::CaseInsensitive) ||
        QFileInfo(given).fileName().size() <= output.extension.size())
      return failure(program, QStringLiteral("%1 wants a file name ending in %2, not '%3'")
                                  .arg(name, output.extension, given));
    // Made absolute before the check, so that the path tried is the very one the run will write
    // to.
    output.path = fromHere(given);
    // The option itself was written correctly here, so the hint about --help is left out.
    if (const auto problem = cannotWrite(name, output.path))
      return failure(program, *problem, false);
  }
  // ExitStatus keeps its default on this path; only help, version and failures set it.
  return line;
}
