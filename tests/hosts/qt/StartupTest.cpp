// Start-up, layout, frame loop and shutdown of the real form.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/FormDescription.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

namespace fd = FormDescription;

struct Probe {
  const char* name;
  int x, y;
  PanelColor expected;
};

void expectProbes(const QImage& image, std::initializer_list<Probe> probes)
{
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(ColourAt(image, p.x, p.y, p.expected));
  }
}

} // namespace

TEST_F(FormTest, OpensWithItsDesignedLayoutAndColours)
{
  TGLForm& glForm = MakeForm();
  EXPECT_EQ(glForm.title(), QStringLiteral(" Nubivent Demo"));
  EXPECT_EQ(glForm.size(), QSize(800, 680));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(glForm.Running);
  EXPECT_EQ(glForm.Col1Panel->Caption(), "Colour 1");
  EXPECT_EQ(glForm.Col2Panel->Caption(), "Colour 2");
  EXPECT_EQ(glForm.BakPanel->Caption(), "Background");
  EXPECT_EQ(glForm.Col1Panel->Color().Value, 14869218u);
  EXPECT_EQ(glForm.Col2Panel->Color().Value, 14811135u);
  EXPECT_EQ(glForm.BakPanel->Color().Value, 11436134u);

  DrawFrame();
  const QImage image = Shown();
  ASSERT_EQ(image.size(), QSize(800, 680));
  const PanelColor background = PanelColor::FromRGB(102, 128, 174);
  expectProbes(image, {
                          {"BakPanel top", 30, 601, background},
                          {"BakPanel bottom", 770, 639, background},
                          {"Col1Panel", 30, 660, PanelColor::FromRGB(226, 226, 226)},
                          {"Col1Panel right end", 398, 660, PanelColor::FromRGB(226, 226, 226)},
                          {"Col2Panel left end", 402, 660, PanelColor::FromRGB(255, 255, 225)},
                          {"Col2Panel", 770, 660, PanelColor::FromRGB(255, 255, 225)},
                          // Corners of the image, well outside the sky mesh.
                          {"image bottom left", 5, 595, background},
                          {"image bottom right", 795, 595, background},
                      });
  // Each colour panel's single-line border, in the text colour.
  const QRgb ink = QGuiApplication::palette().color(QPalette::WindowText).rgb();
  for (const auto& [x, y] :
       {std::pair{30, 600}, {30, 641}, {0, 660}, {399, 660}, {400, 660}, {799, 660}, {30, 679}}) {
    SCOPED_TRACE(testing::Message() << "border at " << x << ", " << y);
    EXPECT_TRUE(ColourAt(image, x, y, qRed(ink), qGreen(ink), qBlue(ink)));
  }
}

TEST_F(FormTest, WiderFormKeepsTheColourPanelsAtTheirEdges)
{
  TGLForm& glForm = MakeForm();
  glForm.setPosition(0, 0); // the whole form on the 1280-wide screen
  glForm.resize(1100, 700);
  Pump(100);
  const ClientLayout layout = glForm.Layout();
  EXPECT_EQ(layout.Col1Panel, (PixelRect{0, 661, 400, 39}));
  EXPECT_EQ(layout.Col2Panel, (PixelRect{700, 661, 400, 39}));
  EXPECT_EQ(layout.Panel1, (PixelRect{0, 661, 1100, 39}));
  EXPECT_EQ(layout.BakPanel, (PixelRect{0, 620, 1100, 41}));
  EXPECT_EQ(layout.VisibleHeight(), 620);

  DrawFrame();
  const QImage image = Shown();
  ASSERT_EQ(image.size(), QSize(1100, 700));
  EXPECT_TRUE(ColourAt(image, 30, 680, fd::kColor1Start));
  EXPECT_TRUE(ColourAt(image, 1070, 680, fd::kColor2Start));
  // Between them Panel1 itself shows, in the window colour.
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  EXPECT_TRUE(ColourAt(image, 550, 680, window.red(), window.green(), window.blue()));
  EXPECT_TRUE(ColourAt(image, 5, 615, fd::kBackgroundStart));
}

// The first strip is painted while start-up runs, from what the panels show
// when the window is made; what changes before the first frame must show in
// it all the same.
TEST_F(FormTest, TheFirstFrameShowsWhatChangedInThePanelsBeforeIt)
{
  const PanelColor red = PanelColor::FromRGB(255, 0, 0);
  // A dark ink that reads on the background panel (4.8:1), so that it is
  // the one the border is drawn in.
  const QRgb ink = qRgb(40, 0, 20);
  struct Case {
    const char* name;
    std::function<void(TGLForm&)> change;
    int x, y;
    PanelColor expected;
  };
  const Case cases[] = {
      {"a colour", [&](TGLForm& f) { f.BakPanel->SetColor(red); }, 30, 620, red},
      {"the size",
       [](TGLForm& f) {
         f.setPosition(0, 0);
         f.resize(1100, 700);
       },
       1070, 680, fd::kColor2Start},
      {"the palette",
       [&](TGLForm&) {
         QPalette palette = QGuiApplication::palette();
         palette.setColor(QPalette::WindowText, ink);
         QGuiApplication::setPalette(palette);
       },
       30, 600, PanelColor::FromRGB(qRed(ink), qGreen(ink), qBlue(ink))},
  };
  const QPalette desktop = QGuiApplication::palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGLForm& glForm = CreateForm();
    c.change(glForm);
    glForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&glForm));
    Pump(50);
    DrawFrame();
    EXPECT_TRUE(ColourAt(Shown(), c.x, c.y, c.expected));
    form.reset();
    QGuiApplication::setPalette(desktop);
  }
}

TEST_F(FormTest, MissingFragmentProgramExtensionEndsStartUpWithTheRenderpathDialog)
{
  setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_program", 1);
  CreateForm();
  unsetenv("MESA_EXTENSION_OVERRIDE");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "None of the needed renderpaths is supported by your hardware!\rExiting app.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(form->Running);
}

// The box itself shows the text on two lines, broken where the text has its
// carriage return: the box is handed a line feed there, the line end every
// label takes, and the recorder still gets the text as it is written.
TEST_F(FormTest, TheRenderpathBoxShowsItsTextOnTwoLines)
{
  SetMessageBoxFunction({}); // the toolkit's own box
  QString shown;
  int labelHeight = 0, lineHeight = 0;
  bool found = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
      return;
    poll.stop();
    found = true;
    shown = box->text();
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelHeight = label->height();
      lineHeight = label->fontMetrics().lineSpacing();
    }
    box->accept();
  });
  poll.start();
  // A box that never shows, or never goes, cannot hang the test.
  QTimer::singleShot(10000, &poll, [&] {
    poll.stop();
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  });

  setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_program", 1);
  CreateForm();
  unsetenv("MESA_EXTENSION_OVERRIDE");
  ASSERT_TRUE(found) << "no box was shown";
  EXPECT_EQ(shown.toStdString(),
            "None of the needed renderpaths is supported by your hardware!\nExiting app.");
  EXPECT_GE(labelHeight, 2 * lineHeight) << "the text stands on one line";
}

// The frame timer started before the form, so the first frame's time takes
// in the whole start-up, and the frame times add up to the time that passed.
TEST_F(FormTest, FramesMeasureTheirTimeFromTheStartOnwards)
{
  QElapsedTimer sinceTimer;
  sinceTimer.start();
  TGLForm& glForm = MakeForm();
  const double shownAfter = double(sinceTimer.nsecsElapsed()) / 1e9;
  Pump(300);
  glForm.hide();
  const double elapsed = double(sinceTimer.nsecsElapsed()) / 1e9;
  const TTimerSystem& frames = glForm.TimerSystem;
  ASSERT_GT(clock.Reads(), 3u) << "frames did not run";
  EXPECT_GT(frames.TotalTime, 0.0);
  EXPECT_LE(frames.TotalTime, elapsed);
  // Hidden, the form draws no more frames; the last one ended after the form
  // was shown.
  EXPECT_GE(frames.TotalTime, shownAfter);
  // Three tenths of a second close at least two slots.
  EXPECT_NE(frames.FrameSlots[1], 0u);
}

// The real executable ends with status 0 on Escape, found from the folder
// ctest runs it in.
TEST(Executable, EscapeEndsTheProgramWithStatusZero)
{
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!PreloadWith("").empty())
    environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith("")));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(ProgramUnderTest()), QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(SendKeysToWindow("^ Nubivent Demo$", {"Escape"}));
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError(), QByteArray());
}

// No window system at all: one line that says what is missing and what was
// looked at, status 1, no abort.
TEST(Executable, WithoutAWindowSystemSaysSoAndEnds)
{
  struct Case {
    const char* name;
    const char* waylandDisplay; // nullptr: unset
    const char* display;
    const char* platform;
    const char* reached; // what the line says was looked at, in its order
  };
  // clang-format off
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, nullptr,
       "WAYLAND_DISPLAY is not set, DISPLAY is not set, QT_QPA_PLATFORM is not set"},
      {"X display that does not answer", nullptr, ":97", nullptr,
       "WAYLAND_DISPLAY is not set, DISPLAY=:97, QT_QPA_PLATFORM is not set"},
      {"Wayland socket that does not exist", "no-such-socket", nullptr, nullptr,
       "WAYLAND_DISPLAY=no-such-socket, DISPLAY is not set, QT_QPA_PLATFORM is not set"},
      {"both, neither answering", "no-such-socket", ":97", nullptr,
       "WAYLAND_DISPLAY=no-such-socket, DISPLAY=:97, QT_QPA_PLATFORM is not set"},
      {"platform chosen, display missing", nullptr, nullptr, "xcb",
       "WAYLAND_DISPLAY is not set, DISPLAY is not set, QT_QPA_PLATFORM=xcb"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      for (const auto& [name, value] : {std::pair{"WAYLAND_DISPLAY", c.waylandDisplay},
                                        {"DISPLAY", c.display},
                                        {"QT_QPA_PLATFORM", c.platform}}) {
        if (value != nullptr)
          environment.insert(name, value);
        else
          environment.remove(name);
      }
      if (!PreloadWith("").empty())
        environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith("")));
      QProcess program;
      program.setProcessEnvironment(environment);
      program.start(QString::fromStdString(ProgramUnderTest()), QStringList{});
      ASSERT_TRUE(program.waitForFinished(20000));
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
      EXPECT_EQ(program.exitCode(), 1);
      const QString output = QString::fromLocal8Bit(program.readAllStandardError());
      const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 1) << output.toStdString();
      EXPECT_EQ(lines[0].toStdString(), std::string("nubivent: needs a graphical session (Wayland "
                                                    "or X11), and none could be reached: ") +
                                            c.reached);
    }();
  }
}

// The session ends under the running program (the X server killed, the
// compositor stopped): the program ends too, within seconds, with a status
// that says so, and no signal.
TEST(Executable, EndsSoonWhenItsDisplayGoesAway)
{
  for (const bool wayland : {false, true}) {
    SCOPED_TRACE(wayland ? "Wayland compositor" : "X server");
    [&] {
      QTemporaryDir runtime;
      ASSERT_TRUE(runtime.isValid());
      QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("XDG_RUNTIME_DIR", runtime.path());
      environment.remove("DISPLAY");
      environment.remove("WAYLAND_DISPLAY");
      environment.remove("QT_QPA_PLATFORM");
      QProcess server;
      if (wayland) {
        server.setProcessEnvironment(environment);
        server.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
                                "--socket=gone"});
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(runtime.path() + "/gone") && waited.elapsed() < 20000)
          QTest::qWait(20);
        ASSERT_TRUE(QFile::exists(runtime.path() + "/gone")) << "weston did not start";
        environment.insert("WAYLAND_DISPLAY", "gone");
        environment.insert("QT_QPA_PLATFORM", "wayland");
      } else {
        // Xvfb picks a free display and writes its number to standard output.
        server.start("Xvfb",
                     {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        environment.insert("DISPLAY", ":" + QString::fromLatin1(server.readLine().trimmed()));
      }
      ASSERT_TRUE(server.waitForStarted(10000));

      const QString report = runtime.path() + "/frames";
      environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith(NUBIVENT_FRAME_PROBE)));
      environment.insert("NUBIVENT_PROBE_FRAMES", "1");
      environment.insert("NUBIVENT_PROBE_REPORT", report);
      QProcess program;
      program.setProcessEnvironment(environment);
      program.start(QString::fromStdString(ProgramUnderTest()), QStringList{});
      ASSERT_TRUE(program.waitForStarted(10000));
      QElapsedTimer waited;
      waited.start();
      while (!QFile::exists(report) && waited.elapsed() < 20000 &&
             program.state() == QProcess::Running)
        QTest::qWait(20);
      ASSERT_TRUE(QFile::exists(report))
          << "no frame was presented: " << program.readAllStandardError().toStdString();

      // Each thread that meets the loss may try to say so; the line must
      // come once. The deadline only tells an end from none on a busy
      // machine: the end comes at the program's next look at its display.
      server.kill();
      server.waitForFinished(5000);
      ASSERT_TRUE(program.waitForFinished(30000)) << "the program outlived its display";
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
      EXPECT_NE(program.exitCode(), 0);
      const QString output = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
      EXPECT_EQ(output.count('\n'), 0) << output.toStdString();
      EXPECT_TRUE(
          output.startsWith(wayland ? "nubivent: lost the connection to the Wayland display gone"
                                    : "nubivent: lost the connection to the X display"))
          << output.toStdString();
    }();
  }
}

// In the middle of the screen's free area; a form of the whole area fills it,
// without losing its top row and left column off the screen.
TEST_F(FormTest, OpensInTheMiddleOfTheScreen)
{
  if (!OnX11())
    GTEST_SKIP() << "a Wayland compositor places windows itself";
  TGLForm& glForm = CreateForm();
  const QRect area = glForm.screen()->availableGeometry();
  EXPECT_EQ(glForm.position(),
            area.topLeft() + QPoint((area.width() - 800) / 2, (area.height() - 680) / 2));
  glForm.resize(area.size());
  glForm.CentreOnScreen();
  EXPECT_EQ(glForm.position(), area.topLeft());
}
