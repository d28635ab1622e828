// The real program's command line: what it prints, its status, and what the
// options do to a run.
#include "tests/gui/FormHarness.h"

#include "shell/FormDescription.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ran {
  int status = -1;
  bool normalExit = false;
  QString out;
  QString err;
};

// Runs the program to its end, within a bound; withoutDisplay takes every
// window system away, so anything that tried to open a window would fail.
Ran runProgram(const QStringList& arguments, bool withoutDisplay = false,
               const QString& workingFolder = {})
{
  QProcess program;
  if (!workingFolder.isEmpty())
    program.setWorkingDirectory(workingFolder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (withoutDisplay) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(name);
  }
  const std::string preload = PreloadWith("");
  if (!preload.empty())
    environment.insert("LD_PRELOAD", QString::fromStdString(preload));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(ProgramUnderTest()), arguments);
  Ran ran;
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
    ran.err = QStringLiteral("did not end within a minute");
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

// A mistake ends the program before any window: one line naming it, the
// hint, status 2. Without a display, a window would have failed otherwise.
TEST(CommandLine, AnUnknownOptionOrABadValueEndsWithTheUsageHint)
{
  struct Case {
    QStringList arguments;
    const char* named; // what the first line must name
  };
  const Case cases[] = {
      {{"--bogus"}, "bogus"},
      {{"--size"}, "--size"},
      {{"--size", "0x5"}, "0x5"},
      {{"--size", "640"}, "640"},
      {{"--size=640x480x2"}, "640x480x2"},
      {{"--size", "99999x10"}, "99999x10"},
      {{"--swap-interval", "-1"}, "-1"},
      {{"--swap-interval", "fast"}, "fast"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "1.5"}, "1.5"},
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "nan"}, "nan"},
      {{"--screenshot", "shot.jpg"}, "shot.jpg"},
      {{"stray"}, "stray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    [&] {
      const Ran ran = runProgram(c.arguments, true);
      EXPECT_TRUE(ran.normalExit);
      EXPECT_EQ(ran.status, 2) << ran.err.toStdString();
      const QStringList lines = ran.err.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 2) << ran.err.toStdString();
      EXPECT_TRUE(lines[0].startsWith("nubivent: ")) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].contains(QLatin1String(c.named))) << lines[0].toStdString();
      EXPECT_EQ(lines[1], QStringLiteral("Try 'nubivent --help' for the options."));
      EXPECT_TRUE(ran.out.isEmpty());
    }();
  }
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
