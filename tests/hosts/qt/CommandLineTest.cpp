// The real program's command line: what it prints, its status, and what the
// options do to a run.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/FormDescription.h"
#include "tests/fixtures/ChildProcess.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Ran {
  int status = -1;
  bool normalExit = false;
  QString out;
  QString err;
};

// Runs the program to its end, within a bound; withoutDisplay takes every
// window system away, so anything that tried to open a window would fail.
// extra is set in the program's environment, over what this process has;
// with the frame probe, it is preloaded as well.
Ran runProgram(const QStringList& arguments, bool withoutDisplay = false,
               const QString& workingFolder = {}, const QProcessEnvironment& extra = {},
               bool withProbe = false)
{
  QProcess program;
  if (!workingFolder.isEmpty())
    program.setWorkingDirectory(workingFolder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (withoutDisplay) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(name);
  }
  for (const QString& name : extra.keys())
    environment.insert(name, extra.value(name));
  const std::string preload = PreloadWith(withProbe ? NUBIVENT_FRAME_PROBE : "");
  if (!preload.empty())
    environment.insert("LD_PRELOAD", QString::fromStdString(preload));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(ProgramUnderTest()), arguments);
  Ran ran;
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
    // What it said before it stopped moving tells where it stood.
    ran.err = QStringLiteral("did not end within a minute; its output:\n") +
              QString::fromLocal8Bit(program.readAllStandardOutput()) +
              QStringLiteral("\nits errors:\n") +
              QString::fromLocal8Bit(program.readAllStandardError());
    return ran;
  }
  ran.status = program.exitCode();
  ran.normalExit = program.exitStatus() == QProcess::NormalExit;
  ran.out = QString::fromLocal8Bit(program.readAllStandardOutput());
  ran.err = QString::fromLocal8Bit(program.readAllStandardError());
  return ran;
}

} // namespace

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Ran ran = runProgram({option}, true);
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.out.startsWith("Usage: nubivent [options]")) << ran.out.toStdString();
    for (const char* name : {"--size", "--fullscreen", "--swap-interval", "--frames", "--seconds",
                             "--benchmark", "--results", "--screenshot", "--version", "F11"})
      EXPECT_TRUE(ran.out.contains(QLatin1String(name))) << name;
    // The toolkit's own options are let through, not offered.
    EXPECT_FALSE(ran.out.contains("platform")) << ran.out.toStdString();
    EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
  }
  const Ran version = runProgram({"--version"}, true);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, QStringLiteral("nubivent 1.0\n"));
}

// A mistake ends the program before any window: one line that names it and
// the way to the options, status 2. Without a display, a window would have
// failed otherwise. Both ends of every bound are here; the values just
// inside them are the unit tier's.
TEST(CommandLine, AnUnknownOptionOrABadValueEndsWithOneLine)
{
  struct Case {
    QStringList arguments;
    const char* named; // what the line must name
  };
  const Case cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"-bogus"}, "'-bogus'"},
      {{"--size"}, "--size"},
      {{"--size", "0x5"}, "0x5"},
      {{"--size", "5x0"}, "5x0"},
      {{"--size", "640"}, "640"},
      {{"--size=640x480x2"}, "640x480x2"},
      {{"--size", "640x480junk"}, "640x480junk"},
      {{"--size", "99999x10"}, "99999x10"},
      {{"--size", "16385x10"}, "16385x10"},
      {{"--size", "800x16385"}, "800x16385"},
      {{"--swap-interval", "-1"}, "-1"},
      {{"--swap-interval", "9"}, "'9'"},
      {{"--swap-interval", "fast"}, "fast"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "1.5"}, "1.5"},
      {{"--frames", "99999999999999999999"}, "99999999999999999999"},
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "-2"}, "-2"},
      {{"--seconds", "nan"}, "nan"},
      {{"--seconds", "inf"}, "inf"},
      {{"--seconds", "1e10"}, "1e10"},
      {{"--seconds", "2s"}, "2s"},
      {{"--screenshot", "shot.jpg"}, "shot.jpg"},
      {{"--screenshot", ".png"}, ".png"},
      {{"--results", "run.txt"}, "run.txt"},
      {{"--results", "run.json.bak"}, "run.json.bak"},
      {{"stray"}, "stray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    [&] {
      const Ran ran = runProgram(c.arguments, true);
      EXPECT_TRUE(ran.normalExit);
      EXPECT_EQ(ran.status, 2) << ran.err.toStdString();
      const QStringList lines = ran.err.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 1) << ran.err.toStdString();
      EXPECT_TRUE(lines[0].startsWith("nubivent: ")) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].contains(QLatin1String(c.named))) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].endsWith("('nubivent --help' lists the options)"))
          << lines[0].toStdString();
      // The parser's own sentences are not let through.
      EXPECT_FALSE(lines[0].contains(QRegularExpression("[A-Z][a-z]+ option|\\.$")))
          << lines[0].toStdString();
      EXPECT_TRUE(ran.out.isEmpty());
    }();
  }
}

// A file the run could not write at its end is found before any window
// opens (no display is given, so a window would end the program with 1):
// one line naming the file, status 2. A file that is there already is left
// as it was, and none is left behind.
TEST(CommandLine, OutputFilesThatCannotBeWrittenEndTheProgramBeforeAnyWindow)
{
  QTemporaryDir folder;
  const QString existing = folder.filePath("kept.json");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier results");
  }
  ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
  QFile plain(folder.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  struct Case {
    const char* option;
    QString file;
    const char* says;
  };
  const Case cases[] = {
      {"--screenshot", "/nonexistent/x.png", "does not exist"},
      {"--results", "/nonexistent/x.json", "does not exist"},
      {"--screenshot", folder.filePath("folder.png"), "is a folder"},
      {"--results", folder.filePath("plain/x.json"), "is not a folder"},
      {"--screenshot", folder.filePath("gone/deeper/x.PNG"), "does not exist"},
      // Nothing may be made in sysfs, not even by root.
      {"--results", "/sys/x.json", "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.file.toStdString());
    [&] {
      const Ran ran = runProgram({"--frames", "3", c.option, c.file}, true);
      EXPECT_EQ(ran.status, 2) << ran.err.toStdString();
      const QStringList lines = ran.err.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 1) << ran.err.toStdString();
      EXPECT_TRUE(lines[0].startsWith(QStringLiteral("nubivent: ") + c.option))
          << lines[0].toStdString();
      EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << lines[0].toStdString();
    }();
  }
  // Files that can be written pass the check; without a display the run
  // then ends with 1, and the check has changed nothing.
  const QString fresh = folder.filePath("fresh.png");
  const Ran ran = runProgram({"--frames", "3", "--results", existing, "--screenshot", fresh}, true);
  EXPECT_EQ(ran.status, 1) << ran.err.toStdString();
  EXPECT_TRUE(ran.err.startsWith("nubivent: needs a graphical session")) << ran.err.toStdString();
  QFile kept(existing);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("earlier results"));
  EXPECT_FALSE(QFile::exists(fresh));
}

// Names without a folder are taken from where the program was started,
// though start-up moves it into its own folder; extensions in capitals are
// extensions. --results alone writes the report and prints nothing.
TEST(CommandLine, OutputFilesAreNamedFromTheStartingFolderInAnyCase)
{
  QTemporaryDir folder;
  const Ran ran = runProgram({"--frames", "4", "--results", "RUN.JSON", "--screenshot", "Shot.PNG"},
                             false, folder.path());
  ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
  EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
  QFile file(folder.filePath("RUN.JSON"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object()["frames"].toInt(), 3);
  EXPECT_EQ(QImage(folder.filePath("Shot.PNG")).size(), QSize(800, 600));
}

// Plugins that cannot show the demo's window crash, hang or open a network
// port; each is refused before the toolkit loads it, by name, status 1,
// whether -platform or the environment names it.
TEST(CommandLine, PlatformsThatCannotShowTheWindowAreRefusedByName)
{
  struct Case {
    QStringList arguments;
    const char* environment; // QT_QPA_PLATFORM, or nullptr
    const char* named;
  };
  const Case cases[] = {
      {{"-platform", "offscreen"}, nullptr, "offscreen"},
      {{"-platform", "minimal"}, nullptr, "minimal"},
      {{"-platform", "vnc"}, nullptr, "vnc"},
      {{"-platform", "linuxfb"}, nullptr, "linuxfb"},
      {{"-platform", "eglfs"}, nullptr, "eglfs"},
      {{"-platform", "bogus"}, nullptr, "bogus"},
      {{"--platform=offscreen"}, nullptr, "offscreen"},
      {{"-platform", "xcb;offscreen"}, nullptr, "offscreen"},
      {{}, "offscreen", "offscreen"},
      {{}, "vnc:size=800x600", "vnc"},
      // The option wins over the environment, as in the toolkit.
      {{"-platform", "minimal"}, "xcb", "minimal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.arguments.join(' ') + " QT_QPA_PLATFORM=" + c.environment).toStdString());
    [&] {
      QProcessEnvironment extra;
      if (c.environment != nullptr)
        extra.insert("QT_QPA_PLATFORM", c.environment);
      // The display stays: offscreen crashed where one was set.
      const Ran ran = runProgram(c.arguments + QStringList{"--frames", "3"}, false, {}, extra);
      EXPECT_TRUE(ran.normalExit);
      EXPECT_EQ(ran.status, 1) << ran.err.toStdString();
      const QStringList lines = ran.err.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 1) << ran.err.toStdString();
      EXPECT_TRUE(lines[0].startsWith(QStringLiteral("nubivent: cannot draw on the platform '") +
                                      c.named + "'"))
          << lines[0].toStdString();
    }();
  }
}

// Where the values can be seen: the probe counts the frames the window
// system was handed, however each was presented, and records what the
// program hands to its swap control, which the probe offers itself where
// the driver has none (Mesa's software GLX under Xvfb). The swap interval
// is 0 without the option, N with it, and the report says so.
TEST(CommandLine, TheWindowSystemGetsEveryFrameAndTheSwapInterval)
{
  for (const int interval : {-1, 0, 3}) {
    SCOPED_TRACE(interval);
    [&] {
      QTemporaryDir folder;
      const QString report = folder.filePath("probe");
      QProcessEnvironment extra;
      extra.insert("NUBIVENT_PROBE_REPORT", report);
      extra.insert("NUBIVENT_PROBE_SWAP_INTERVALS", "1");
      QStringList arguments = {"--frames", "3", "--results", folder.filePath("run.json")};
      if (interval >= 0)
        arguments << "--swap-interval" << QString::number(interval);
      const Ran ran = runProgram(arguments, false, {}, extra, true);
      ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
      EXPECT_TRUE(ran.err.isEmpty()) << ran.err.toStdString();
      QFile file(report);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
      QStringList intervals;
      QStringList presented;
      for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
        if (line.startsWith("swap_interval "))
          intervals << line.mid(14);
        if (line.startsWith("presented ") && line.endsWith(" nubivent"))
          presented << line;
      }
      EXPECT_EQ(presented, QStringList{"presented 3 nubivent"});
      // Start-up switches vertical sync off, then sets what was asked.
      const QStringList expected =
          interval > 0 ? QStringList{"0", QString::number(interval)} : QStringList{"0"};
      EXPECT_EQ(intervals, expected);
      QFile results(folder.filePath("run.json"));
      ASSERT_TRUE(results.open(QIODevice::ReadOnly));
      const QJsonObject json = QJsonDocument::fromJson(results.readAll()).object();
      EXPECT_EQ(json["swap_interval"].toInt(), std::max(interval, 0));
      EXPECT_TRUE(json["swap_controlled"].toBool());
    }();
  }
}

// --fullscreen: the client is the whole screen. A window manager does this,
// and the headless compositor is one.
TEST(CommandLine, AFullScreenRunsClientIsTheScreen)
{
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    GTEST_SKIP() << "the test X server has no window manager to make a window full screen";
  QTemporaryDir folder;
  const Ran ran =
      runProgram({"--fullscreen", "--frames", "30", "--results", folder.filePath("run.json")});
  ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
  QFile results(folder.filePath("run.json"));
  ASSERT_TRUE(results.open(QIODevice::ReadOnly));
  const QJsonObject window =
      QJsonDocument::fromJson(results.readAll()).object()["window"].toObject();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(window["width"].toInt(), screen.width());
  EXPECT_EQ(window["height"].toInt(), screen.height());
}

// A run of a fixed length ends as Escape does, with status 0, and leaves
// what was asked: the report, its JSON and a screenshot of the image area.
TEST(CommandLine, AFixedRunReportsItsFramesAndSavesTheImageArea)
{
  QTemporaryDir folder;
  const QString shot = folder.filePath("shot.png");
  const QString results = folder.filePath("results.json");
  // Qt's own -platform option still reaches the toolkit.
  const QString platform = QGuiApplication::platformName();
  const Ran ran = runProgram({"-platform", platform, "--frames", "12", "--size", "900x700",
                              "--benchmark", "--results", results, "--screenshot", shot});
  ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
  EXPECT_TRUE(ran.out.contains("frames: 11 in ")) << ran.out.toStdString();
  EXPECT_TRUE(ran.out.contains("window: 900 x 700")) << ran.out.toStdString();

  QFile file(results);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(json["frames"].toInt(), 11);
  EXPECT_GT(json["seconds"].toDouble(), 0);
  const QJsonObject times = json["frame_time_ms"].toObject();
  EXPECT_LE(times["median"].toDouble(), times["p99"].toDouble());
  EXPECT_FALSE(json["renderer"].toString().isEmpty());
  EXPECT_EQ(json["window"].toObject()["width"].toInt(), 900);

  // The image area: the client less the strip of panels, 80 rows at scale 1.
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(900, 620));
  const PanelColor background = PanelColor::FromRGB(102, 128, 174);
  EXPECT_TRUE(ColourAt(image, 5, 614, background));
  EXPECT_TRUE(ColourAt(image, 894, 614, background));
  EXPECT_TRUE(ColourAt(image, 894, 5, background));
}

// The file is named from where the program was started, although start-up
// moves the program into its own folder.
TEST(CommandLine, ScreenshotWithoutALengthIsTakenAfterTheFirstFrame)
{
  QTemporaryDir folder;
  const Ran ran = runProgram({"--screenshot", "first.png"}, false, folder.path());
  ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
  const QImage image(folder.filePath("first.png"));
  EXPECT_EQ(image.size(), QSize(800, 600));
  // The first frame counts no closed slot yet: the rate reads 0, and the
  // text is in its place.
  EXPECT_TRUE(ColourAt(image, 5, 595, PanelColor::FromRGB(102, 128, 174)));
}

// F11 toggles full screen and back; the panels stay at their edges. A
// window manager does this, and the headless compositor is one.
TEST_F(FormTest, F11TogglesFullScreenAndBack)
{
  if (OnX11())
    GTEST_SKIP() << "the test X server has no window manager to make a window full screen";
  TGLForm& glForm = MakeForm();
  const QSize normal = glForm.size();
  QTest::keyClick(&glForm, Qt::Key_F11);
  QTRY_COMPARE_WITH_TIMEOUT(glForm.visibility(), QWindow::FullScreen, 5000);
  QTRY_COMPARE_WITH_TIMEOUT(glForm.size(), glForm.screen()->size(), 5000);
  const ClientLayout layout = glForm.Layout();
  EXPECT_EQ(layout.Col2Panel.X + layout.Col2Panel.Width, layout.Width);
  EXPECT_EQ(layout.Panel1.Y + layout.Panel1.Height, layout.Height);
  DrawFrame();
  EXPECT_TRUE(
      ColourAt(Shown(), layout.Width - 10, layout.Height - 10, FormDescription::kColor2Start));
  QTest::keyClick(&glForm, Qt::Key_F11);
  QTRY_COMPARE_WITH_TIMEOUT(glForm.visibility(), QWindow::Windowed, 5000);
  QTRY_COMPARE_WITH_TIMEOUT(glForm.size(), normal, 5000);
}

// F11 held down: the keyboard repeats the press, and the form toggles once,
// on the first; the next press after a release toggles back.
TEST_F(FormTest, F11HeldDownTogglesOnce)
{
  TGLForm& glForm = MakeForm();
  const auto press = [&glForm](bool repeated) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), repeated);
    QCoreApplication::sendEvent(&glForm, &event);
  };
  const auto release = [&glForm] {
    QKeyEvent event(QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier);
    QCoreApplication::sendEvent(&glForm, &event);
  };
  // An odd count of repeats: toggling on each would end where it began.
  press(false);
  for (int repeat = 0; repeat < 5; ++repeat)
    press(true);
  EXPECT_TRUE(glForm.windowStates() & Qt::WindowFullScreen);
  release();
  press(false);
  for (int repeat = 0; repeat < 5; ++repeat)
    press(true);
  EXPECT_FALSE(glForm.windowStates() & Qt::WindowFullScreen);
}

// The clouds' clock can start where a long run would be: the frozen frame a
// week on is the one a third of a second in, which the frame at 0 is not.
TEST(CommandLine, AStartTimeAWeekOnDrawsThePictureOfTheSameMomentOfTheDrift)
{
  QTemporaryDir folder;
  const auto shotAt = [&](const QString& seconds) {
    const QString shot = folder.filePath("at-" + seconds + ".png");
    const Ran ran = runProgram({"--frozen-clock", "--start-time", seconds, "--screenshot", shot});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    return QImage(shot).convertToFormat(QImage::Format_RGB32);
  };
  const QImage soon = shotAt("0.37");
  ASSERT_FALSE(soon.isNull());
  // 604800 s are a week.
  EXPECT_EQ(shotAt("604800.37"), soon);
  EXPECT_NE(shotAt("0"), soon);
}

// --validate draws each model's frozen-clock frame in the program's window and
// compares it with the reference installed beside the program: on a driver
// that draws right every model is ok; with a vertex program that lays the
// clouds out otherwise, none is.
TEST(CommandLine, ValidateSaysWhetherThisDriverDrawsTheCloudsRight)
{
  const Ran ran = runProgram({"--validate"});
  EXPECT_EQ(ran.status, 0) << ran.out.toStdString() << ran.err.toStdString();
  for (const char* model : {"sky", "quad", "torus"})
    EXPECT_TRUE(ran.out.contains(QStringLiteral("nubivent: %1: ok\n").arg(model)))
        << ran.out.toStdString();
  EXPECT_TRUE(ran.out.startsWith("nubivent: drawn by ")) << ran.out.toStdString();

  namespace fs = std::filesystem;
  QTemporaryDir top;
  const fs::path folder = fs::path(top.path().toStdString()) / "program";
  fs::copy(NUBIVENT_DATA_DIR, folder, fs::copy_options::recursive);
  fs::copy_file(ProgramUnderTest(), folder / "nubivent");
  // The coarsest octave turned by another angle: the program still compiles.
  std::stringstream text;
  text << std::ifstream(folder / "shader" / "vp.txt").rdbuf();
  std::string program = text.str();
  const std::string turn = "PARAM turn0s = { -1.4745, -1.0324";
  ASSERT_NE(program.find(turn), std::string::npos);
  program.replace(program.find(turn), turn.size(), "PARAM turn0s = { -1.0324, -1.4745");
  std::ofstream(folder / "shader" / "vp.txt", std::ios::trunc) << program;
  const fixtures::ChildRun changed = fixtures::RunProgram(
      {(folder / "nubivent").string(), "--validate"}, {"LD_PRELOAD=" + PreloadWith("")}, 60);
  EXPECT_TRUE(changed.Exited);
  EXPECT_EQ(changed.ExitCode, 1) << changed.Output;
  for (const char* model : {"sky", "quad", "torus"})
    EXPECT_NE(changed.Output.find(std::string("nubivent: ") + model + ": "), std::string::npos)
        << changed.Output;
  EXPECT_NE(changed.Output.find("% of the pixels off, by up to "), std::string::npos)
      << changed.Output;
  EXPECT_EQ(changed.Output.find(": ok"), std::string::npos) << changed.Output;
}
