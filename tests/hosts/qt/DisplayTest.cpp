// What the display shows is what the form drew, panels and captions
// included, at every client size, full screen, after F11 there and back and
// after the window manager resized the window: read back from the window
// system (the X server, or the compositor's output), compared whole with the
// form's own frame, and the panels probed at their places. The clock stands
// still, so every frame is the same and any of them may be compared. All
// cases run in one process a session, a fresh form each, since starting some
// of the sessions (mutter, KWin) costs seconds.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/FormDescription.h"
#include "frame/PanelInk.h"

#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

namespace fd = FormDescription;

enum class Action {
  Show,       // shown at its size
  FullScreen, // shown full screen from the start, as --fullscreen does
  F11,        // shown, F11, and F11 again
  Resized,    // shown, then resized by the window manager
  Maximised,  // shown, maximised and restored: by our own title bar's
              // button where the form draws one
};

struct DisplayCase {
  const char* name;
  QSize size; // the client asked for; empty: the form's own
  Action action;
  bool dark = false; // on a desktop of a dark palette
};

const DisplayCase kCases[] = {
    {"640 x 480", {640, 480}, Action::Show},
    {"800 x 680, the default", {}, Action::Show},
    {"1000 x 700", {1000, 700}, Action::Show},
    {"1280 x 900", {1280, 900}, Action::Show},
    {"1920 x 1080", {1920, 1080}, Action::Show},
    {"full screen", {}, Action::FullScreen},
    {"F11 there and back", {}, Action::F11},
    {"resized by the window manager", {}, Action::Resized},
    {"maximised and restored", {}, Action::Maximised},
    {"on a dark desktop", {1000, 700}, Action::Show, true},
};

constexpr QSize kDefaultClient{800, 680};
// What an outside resize adds to the client, in steps.
constexpr QSize kGrowth{250, 100};
constexpr int kSteps = 10;

bool windowManaged()
{
  const QByteArray session = qgetenv("NUBIVENT_TEST_SESSION");
  return !session.isEmpty() && session != "x11";
}

// How many pixels differ at all, with the first few named.
::testing::AssertionResult sameImage(const QImage& shown, const QImage& drawn)
{
  if (shown.size() != drawn.size())
    return ::testing::AssertionFailure()
           << "the display shows " << shown.width() << " x " << shown.height() << ", the form drew "
           << drawn.width() << " x " << drawn.height();
  std::ostringstream places;
  long differing = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = drawn.pixel(x, y);
      if ((a & 0xFFFFFFu) == (b & 0xFFFFFFu))
        continue;
      if (++differing <= 5)
        places << " (" << x << ", " << y << "): shown (" << qRed(a) << ", " << qGreen(a) << ", "
               << qBlue(a) << "), drawn (" << qRed(b) << ", " << qGreen(b) << ", " << qBlue(b)
               << ");";
    }
  if (differing == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " of " << drawn.width() * drawn.height()
                                       << " pixels differ, among them" << places.str();
}

class DisplayTest : public FormTest {
protected:
  void SetUp() override
  {
    FormTest::SetUp();
    clock.frozen = true;
  }

  // A frame drawn through the form's own frame routine, read back before it
  // is presented.
  QImage KeptFrame()
  {
    form->KeepFrames(true);
    bool done = true;
    form->ApplicationEventsIdle(done);
    form->KeepFrames(false);
    return form->LastFrame().convertToFormat(QImage::Format_RGB32);
  }

  // Frames run in the state reached for a while, in which a compositor may
  // still change the window's size; then the client must have the size
  // expected (unless that is empty), and what the display shows is read back
  // and set against the form's frame.
  void ExpectShownAsDrawn(const char* when, const QSize& expected)
  {
    SCOPED_TRACE(when);
    const std::uint64_t frames = clock.Reads();
    QElapsedTimer settling;
    settling.start();
    ASSERT_TRUE(PumpUntil(
        [&] { return clock.Reads() >= frames + 3 && (OnX11() || settling.elapsed() >= 300); },
        10000))
        << "the frames stopped";
    if (expected.isValid()) {
      ASSERT_EQ(form->ClientSize(), expected) << "the client's size";
    }
    std::string failure;
    QImage shown;
    // On X11 the display is read before the frame is drawn for comparing, so
    // that the comparing frame cannot mend what the others left on screen.
    if (OnX11())
      shown = ShownByTheDisplay({}, failure);
    const QImage drawn = KeptFrame();
    const QSize client = form->ClientSize() * form->devicePixelRatio();
    ASSERT_EQ(drawn.size(), client);
    // A compositor shows a frame some time after it is handed over, and
    // animates a window that appears or changes its state; every frame is
    // the same, so the output is read until it shows that frame, for a while.
    // Our own title bar is painted apart from the frames, and is read until
    // it shows the state reached too.
    const bool ownBar = form->OwnTitleBar() && (form->windowStates() & Qt::WindowFullScreen) == 0;
    QPoint at;
    QImage output;
    if (!OnX11()) {
      PumpUntil(
          [&] {
            shown = ShownByTheDisplay(drawn, failure, at, output);
            return !shown.isNull() && sameImage(shown, drawn) &&
                   (!ownBar || OwnTitleBarShown(output, at));
          },
          10000);
    }
    KeepForLooking(when);
    ASSERT_FALSE(shown.isNull()) << failure;
    EXPECT_TRUE(sameImage(shown, drawn));
    ExpectPanels(shown);
    if (ownBar) {
      EXPECT_TRUE(OwnTitleBarShown(output, at));
    }
  }

  // Where NUBIVENT_TEST_KEEP_SHOTS names a folder, what the display showed
  // is left there, named by the session, the case and the moment.
  void KeepForLooking(const char* when)
  {
    const QString folder = qEnvironmentVariable("NUBIVENT_TEST_KEEP_SHOTS");
    if (folder.isEmpty())
      return;
    std::string failure;
    const QString name = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(folder, qEnvironmentVariable("NUBIVENT_TEST_SESSION", "x11"),
                                  QString::fromLatin1(caseName), QString::fromLatin1(when))
                             .replace(' ', '_');
    DisplayOutput(failure).save(name);
  }
  const char* caseName = "";

  // The panels at their places, from the form's layout of 39 rows of the
  // colour panels at the bottom, 400 wide each at the left and right ends,
  // and 41 rows of the background panel above them.
  void ExpectPanels(const QImage& shown)
  {
    const int width = shown.width(), height = shown.height();
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    const int colourRow = height - 39 + 10, backgroundRow = height - 39 - 41 + 10;
    EXPECT_TRUE(ColourAt(shown, 30, colourRow, fd::kColor1Start)) << "Col1Panel";
    EXPECT_TRUE(ColourAt(shown, width - 30, colourRow, fd::kColor2Start)) << "Col2Panel";
    EXPECT_TRUE(ColourAt(shown, 30, backgroundRow, fd::kBackgroundStart)) << "BakPanel";
    EXPECT_TRUE(ColourAt(shown, width - 30, backgroundRow, fd::kBackgroundStart)) << "BakPanel";
    // The borders: the background panel's top row, and the first colour
    // panel's left column, in the palette's text colour where it reads on
    // the panel, and black on these pale start colours where it does not (a
    // dark desktop's near-white).
    const PanelColor text = PanelColor::FromRGB(std::uint8_t(ink.red()), std::uint8_t(ink.green()),
                                                std::uint8_t(ink.blue()));
    const auto borderOn = [&](PanelColor panel) {
      return ContrastRatio(text, panel) >= kReadableContrast ? text : PanelColor::FromRGB(0, 0, 0);
    };
    EXPECT_TRUE(ColourAt(shown, width / 2, height - 80, borderOn(fd::kBackgroundStart)))
        << "BakPanel's border";
    EXPECT_TRUE(ColourAt(shown, 0, colourRow, borderOn(fd::kColor1Start))) << "Col1Panel's border";
    if (width > 800 + 20) {
      EXPECT_TRUE(
          ColourAt(shown, width / 2, colourRow, window.red(), window.green(), window.blue()))
          << "Panel1 between the colour panels";
    }
  }

  // Runs xdotool with the frames running meanwhile; whether it succeeded.
  static bool xdotool(const QStringList& arguments)
  {
    QProcess tool;
    tool.start("xdotool", arguments);
    PumpUntil([&] { return tool.state() == QProcess::NotRunning; }, 20000);
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
  }

  // The window resized from outside while the frames run: under openbox by
  // dragging with the mouse (Alt and the right button, openbox's own
  // binding), on a bare X server by another client in steps, under a
  // compositor by maximising it.
  ::testing::AssertionResult ResizeFromOutside()
  {
    const QSize before = form->ClientSize();
    const QSize grown = before + kGrowth;
    if (OnX11() && windowManaged()) {
      const QPoint from = form->mapToGlobal(QPoint(before.width() - 20, before.height() - 20));
      QStringList drag = {"mousemove",
                          QString::number(from.x()),
                          QString::number(from.y()),
                          "keydown",
                          "alt",
                          "mousedown",
                          "3"};
      for (int step = 1; step <= kSteps; ++step) {
        const QPoint to = from + QPoint(kGrowth.width(), kGrowth.height()) * step / kSteps;
        drag << "sleep"
             << "0.05"
             << "mousemove" << QString::number(to.x()) << QString::number(to.y());
      }
      drag << "sleep"
           << "0.05"
           << "mouseup"
           << "3"
           << "keyup"
           << "alt";
      if (!xdotool(drag))
        return ::testing::AssertionFailure() << "xdotool could not drag the window's corner";
      if (PumpUntil([&] { return form->ClientSize() == grown; }, 5000))
        return ::testing::AssertionSuccess();
    } else if (OnX11()) {
      for (int step = 1; step <= kSteps; ++step) {
        const QSize size = before + kGrowth * step / kSteps;
        if (!xdotool({"windowsize", QString::number(form->winId()), QString::number(size.width()),
                      QString::number(size.height())}))
          return ::testing::AssertionFailure() << "xdotool could not resize the window";
        Pump(30);
      }
      if (PumpUntil([&] { return form->ClientSize() == grown; }, 5000))
        return ::testing::AssertionSuccess();
    } else {
      form->showMaximized();
      if (PumpUntil([&] { return form->ClientSize() != before; }, 5000))
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the client stayed " << form->ClientSize().width()
                                         << " x " << form->ClientSize().height();
  }

  void RunCase(const DisplayCase& row)
  {
    const QSize asked = row.size.isEmpty() ? kDefaultClient : row.size;
    if (row.size.isEmpty())
      CreateForm();
    else
      CreateForm(row.size);
    form->KeepFrames(false);
    EXPECT_EQ(form->OwnTitleBar(), SessionTitleBar == TitleBar::Own);
    EXPECT_EQ((form->flags() & Qt::FramelessWindowHint) != 0, form->OwnTitleBar());
    const bool fullScreen = row.action == Action::FullScreen;
    if (fullScreen)
      form->showFullScreen();
    else
      form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QSize screen = form->screen()->size();
    if (fullScreen) {
      ASSERT_TRUE(PumpUntil([&] { return form->ClientSize() == screen; }, 5000))
          << "full screen, the client is " << form->ClientSize().width() << " x "
          << form->ClientSize().height();
    } else {
      ASSERT_TRUE(PumpUntil([&] { return form->ClientSize() == asked; }, 5000))
          << "asked for " << asked.width() << " x " << asked.height() << ", the client is "
          << form->ClientSize().width() << " x " << form->ClientSize().height();
    }
    ExpectShownAsDrawn("as shown", fullScreen ? screen : asked);

    if (row.action == Action::F11) {
      QTest::keyClick(form.get(), Qt::Key_F11);
      ASSERT_TRUE(PumpUntil([&] { return form->ClientSize() == screen; }, 5000))
          << "after F11 the client is " << form->ClientSize().width() << " x "
          << form->ClientSize().height();
      ExpectShownAsDrawn("after F11", screen);
      QTest::keyClick(form.get(), Qt::Key_F11);
      ASSERT_TRUE(PumpUntil([&] { return form->ClientSize() == asked; }, 5000))
          << "after F11 twice the client is " << form->ClientSize().width() << " x "
          << form->ClientSize().height();
      ExpectShownAsDrawn("after F11 twice", asked);
    } else if (row.action == Action::Resized) {
      const ::testing::AssertionResult resized = ResizeFromOutside();
      EXPECT_TRUE(resized);
      // Maximised, the size is the compositor's choice.
      if (resized)
        ExpectShownAsDrawn("after the resize", OnX11() ? asked + kGrowth : QSize());
    } else if (row.action == Action::Maximised) {
      MaximiseOrRestore();
      ASSERT_TRUE(
          PumpUntil([&] { return (form->windowStates() & Qt::WindowMaximized) != 0; }, 5000))
          << "the form was not maximised";
      ExpectShownAsDrawn("maximised", {});
      MaximiseOrRestore();
      ASSERT_TRUE(PumpUntil([&] { return form->ClientSize() == asked; }, 5000))
          << "restored, the client is " << form->ClientSize().width() << " x "
          << form->ClientSize().height();
      ExpectShownAsDrawn("restored", asked);
    }
  }

  // With our own title bar's maximise button (restore, maximised) where the
  // form draws one, clicked as a user would; else as the window system's.
  void MaximiseOrRestore()
  {
    const bool maximised = (form->windowStates() & Qt::WindowMaximized) != 0;
    if (form->OwnTitleBar()) {
      const PixelRect button = form->Frame().Maximise;
      QTest::mouseClick(form.get(), Qt::LeftButton, {},
                        QPoint(button.X + button.Width / 2, button.Y + button.Height / 2));
    } else if (maximised) {
      form->showNormal();
    } else {
      form->showMaximized();
    }
  }
};

// A desktop's dark palette, as its platform theme would hand it over.
QPalette darkPalette()
{
  QPalette dark(QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  return dark;
}

} // namespace

TEST_F(DisplayTest, ShowsWhatTheFormDrewAtEverySizeAndState)
{
  if (!DisplayReadsBack())
    GTEST_SKIP() << "this session lends no pixels back";
  // Of the compositors here only weston and mutter draw no title bars: there
  // the toolkit's decorations are off and the form draws its own.
  const QByteArray compositor = qgetenv("NUBIVENT_TEST_COMPOSITOR");
  const bool own = compositor == "weston" || compositor == "mutter";
  EXPECT_EQ(SessionTitleBar == TitleBar::Own, own);
  EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION") == "1", own);
  const QPalette desktop = QGuiApplication::palette();
  for (const DisplayCase& row : kCases) {
    // Without a window manager nothing makes a window full screen or
    // maximises it.
    if (!windowManaged() && (row.action == Action::FullScreen || row.action == Action::F11 ||
                             row.action == Action::Maximised))
      continue;
    SCOPED_TRACE(row.name);
    caseName = row.name;
    if (row.dark)
      QGuiApplication::setPalette(darkPalette());
    RunCase(row);
    form.reset();
    QGuiApplication::setPalette(desktop);
  }
}
