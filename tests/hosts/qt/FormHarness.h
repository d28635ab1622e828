#pragma once
// Drives the real main form: a private copy of the data folder as its
// executable folder, message boxes and the colour picker recorded, frames
// drawn on demand and read back as they are shown.
#include "app/Application.h"
#include "core/Clock.h"
#include "core/Dialogs.h"
#include "hosts/qt/FormMain.h"
#include "frame/TimerUnit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RecordedBox {
  std::string text;
  std::string caption;
  MessageIcon icon;
};

struct RecordedPick {
  PanelColor initial;
  std::string title;
};

// The steady clock, or one that stands still so that every frame lasts 0 s
// and two frames in a row draw the same image.
// The frame timer reads the clock once a frame, so Reads() counts frames.
class TestClock final : public IClock {
public:
  std::int64_t Frequency() const override { return steady.Frequency(); }
  std::int64_t Counter() const override
  {
    ++reads;
    return frozen ? stopped.Counter() : steady.Counter();
  }
  std::uint64_t Reads() const { return reads; }
  bool frozen = false;

private:
  SteadyClock steady;
  FrozenClock stopped;
  mutable std::uint64_t reads = 0;
};

class FormTest : public ::testing::Test {
public:
  // Who draws the form's title bar in this session, as the program's entry
  // chose it before the toolkit started; the forms are made with it.
  static inline TitleBar SessionTitleBar = TitleBar::WindowSystem;

protected:
  void SetUp() override;
  void TearDown() override;

  // The data folder the form will use as its executable folder.
  std::filesystem::path DataDir() const { return dataDir; }
  // Creates the form, which runs its start-up, without showing it.
  TGLForm& CreateForm();
  // Creates the form with its client at a size, as the program's --size
  // does, without showing it.
  TGLForm& CreateForm(const QSize& clientSize);
  // Creates the form, shows it and waits until it is exposed.
  TGLForm& MakeForm();
  // One frame through the form's own frame routine, then presented.
  void DrawFrame();
  // The client area as shown, in device pixels: read from the X server on
  // X11; elsewhere (a Wayland compositor lends no pixels back) the last
  // frame the form handed over to be presented.
  QImage Shown() const;
  // The client as the display shows it, found with the help of a frame the
  // form drew: on X11 the window read from the server; under a compositor its
  // whole output read back (weston's screenshot, or the X server mutter and
  // KWin are nested in) and the client found in it. A null image where it
  // cannot be read or found, and failure says why.
  QImage ShownByTheDisplay(const QImage& frame, std::string& failure) const;
  // The same under a compositor, with where the client was found in the
  // output (device pixels) and the output itself.
  QImage ShownByTheDisplay(const QImage& frame, std::string& failure, QPoint& at,
                           QImage& output) const;
  // Where the form draws its own title bar: the bar as the display shows it
  // above the client found at client in the output (device pixels), in the
  // state, palette and scale the form has now: its fill and outline in the
  // palette's shades, a glyph in each button, the title centred. The numbers
  // are the bar's design, written out in the harness.
  ::testing::AssertionResult OwnTitleBarShown(const QImage& output, const QPoint& client) const;
  // The whole screen or output as the display shows it, the form's window
  // among the rest.
  QImage DisplayOutput(std::string& failure) const;
  // Whether this session lends what it shows back at all.
  static bool DisplayReadsBack();
  // Processes events, the frame loop running meanwhile, until the condition
  // holds or the time is up; whether it holds.
  template <typename Condition> static bool PumpUntil(Condition&& condition, int milliseconds)
  {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
      if (waited.elapsed() > milliseconds)
        return false;
      Pump(10);
    }
    return true;
  }
  // Processes events for a while (the frame loop runs meanwhile).
  static void Pump(int milliseconds);
  // Whether this run's window system is X11.
  static bool OnX11();
  // The middle of a rect of the layout, in the form's logical coordinates
  // (the window's, where the client lies under our own title bar).
  QPoint LogicalCentre(const PixelRect& rect) const;

  std::vector<RecordedBox> boxes;
  std::vector<RecordedPick> picks;
  // What the recording picker answers; nullopt is a cancel.
  std::optional<PanelColor> pickAnswer;
  TestClock clock;

  std::unique_ptr<TGLForm> form;

private:
  QTemporaryDir temporary;
  std::filesystem::path dataDir;
  std::filesystem::path startDir;
  std::unique_ptr<TTimerSystem> timer;
  MessageBoxFunction previousBox;
  PickColourFunction previousPick;
};

// The program the process-level cases run: the build's, or the one that
// NUBIVENT_TEST_EXECUTABLE names (the sanitizer build, in scripts/test.sh).
std::string ProgramUnderTest();
// What goes into the program's LD_PRELOAD besides the frame probe: the
// sanitizer stage has its runtime and the driver load first.
std::string PreloadWith(const std::string& library);

// Waits for a visible window of another process whose title matches the
// pattern, focuses it and types the keys (xdotool key names). With
// untilGone it then waits for that window to go, so that what comes next
// does not race it. X11 only.
bool SendKeysToWindow(const QString& titlePattern, const QStringList& keys, bool untilGone = false);

// The channels of a pixel within tolerance of an expected colour; the failure
// names the position, the expected and the observed colour.
::testing::AssertionResult ColourAt(const QImage& image, int x, int y, int red, int green, int blue,
                                    int tolerance = 2);
::testing::AssertionResult ColourAt(const QImage& image, int x, int y, PanelColor expected,
                                    int tolerance = 2);
