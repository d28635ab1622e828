// The demo's rules without any toolkit or context, driven as a host would
// drive them: keys, clicks on the panels, when frames run, and the host's
// dialogs and loop ending handed down while the demo lives.
#include "app/Application.h"
#include "app/Demo.h"
#include "core/Clock.h"
#include "frame/FormDescription.h"
#include "tests/fixtures/RecordingHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A new fixture is built for each test, so the clock, the timer and the host's records start
// afresh there. Within one test they outlive every Demo built in it, so what the host has counted
// carries over from case to case unless it is reset.
class DemoTest : public ::testing::Test {
protected:
  FrozenClock clock;
  // Takes the clock, so it must stay declared after it: members are built in the order of their
  // declaration.
  TTimerSystem timer{clock};
  fixtures::RecordingHost host;
};

// The scales step by 0.1 in double and are stored back to 32 bits.
float stepped(float value, int steps)
{
  // At most one of the two loops runs: a positive count adds, a negative one subtracts, and 0
  // returns the value as it came. The sum goes back to float after each step, because the tests
  // compare exactly and one addition of steps * 0.1 could round differently.
  for (int i = 0; i < steps; ++i)
    value = float(double(value) + 0.1);
  for (int i = 0; i > steps; --i)
    value = float(double(value) - 0.1);
  return value;
}

} // namespace

TEST_F(DemoTest, KeysChangeTheSceneAndEscapeClosesTheForm)
{
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::uint16_t> virtualKeys;
    std::uint16_t model;
    int scale1Steps, scale2Steps;
    float viewAngle;
    int closes;
  };
  // The strings mix directions, so the columns hold net steps: "2221" is three up and one down,
  // hence 2, and the extra pair has to cancel to the last bit. "+++" takes the model through 1 and
  // 2 back to 0. Two Page Ups and one Page Down give 45 - 5 - 5 + 5 = 40.
  const Case cases[] = {
      {"nothing", "", {}, 0, 0, 0, 45, 0},
      {"plus cycles sky, quad, torus and back", "+++", {}, 0, 0, 0, 45, 0},
      {"two pluses", "++", {}, 2, 0, 0, 45, 0},
      {"2 raises the first scale, 1 lowers it", "2221", {}, 0, 2, 0, 45, 0},
      {"4 raises the second scale, 3 lowers it", "3334", {}, 0, 0, -2, 45, 0},
      {"other characters change nothing", "5a=-\r ", {}, 0, 0, 0, 45, 0},
      {"Page Up tilts by -5, Page Down by +5", "", {kVkPrior, kVkPrior, kVkNext}, 0, 0, 0, 40, 0},
      {"other virtual keys change nothing", "", {32, 35, 36}, 0, 0, 0, 45, 0},
      {"Escape", "\x1b", {}, 0, 0, 0, 45, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new demo for each case brings the scene back to its starting values; the host is shared,
    // so its count of closes is set back by hand.
    Demo demo(host, timer);
    host.closes = 0;
    for (const char key : c.typed)
      demo.KeyPress(key);
    for (const std::uint16_t key : c.virtualKeys)
      demo.KeyDown(key);
    EXPECT_EQ(demo.Scene.ModelIndex, c.model);
    EXPECT_EQ(demo.Scene.SkyScale1, stepped(2.1f, c.scale1Steps));
    EXPECT_EQ(demo.Scene.SkyScale2, stepped(-2.96f, c.scale2Steps));
    EXPECT_EQ(demo.Scene.ViewAngle, c.viewAngle);
    EXPECT_EQ(host.closes, c.closes);
  }
}

// Points in logical pixels; the panels' places come from the form's design
// numbers: Panel1 39 high on the bottom edge, BakPanel 41 above it, the two
// colour panels 400 wide at Panel1's ends.
TEST_F(DemoTest, AClickFindsThePanelTheLayoutPutsThere)
{
  struct Case {
    const char* name;
    ClientArea client;
    double x, y;
    const char* caption; // nullptr: no panel
  };
  // At 800x680 the colour panels span y 641 to 680 and Background 600 to 641. A panel owns its top
  // and left edges but not its bottom and right ones: 640 is Background, 641 a colour panel, 599.5
  // the image, and x 400 belongs to Colour 2. At 500 wide Colour 2 starts at 500 - 400 = 100, so x
  // 150 lies in both and Colour 2 wins, while 50 is in Colour 1 alone.
  const Case cases[] = {
      {"Colour 1 at the left", {{800, 680}, 1}, 10, 680 - 20, "Colour 1"},
      {"Colour 2 at the right", {{800, 680}, 1}, 790, 680 - 20, "Colour 2"},
      {"Colour 1's last column", {{800, 680}, 1}, 399.5, 679.5, "Colour 1"},
      {"Colour 2's first column", {{800, 680}, 1}, 400, 680 - 39, "Colour 2"},
      {"Background above them", {{800, 680}, 1}, 400, 680 - 39 - 1, "Background"},
      {"Background's top row", {{800, 680}, 1}, 0, 680 - 80, "Background"},
      {"the image above", {{800, 680}, 1}, 400, 680 - 80 - 0.5, nullptr},
      {"Colour 2 over Colour 1 when narrow", {{500, 300}, 1}, 150, 290, "Colour 2"},
      {"Colour 1 where Colour 2 is not", {{500, 300}, 1}, 50, 290, "Colour 1"},
      {"scaled by 2, logical points", {{800, 680}, 2}, 10, 680 - 20, "Colour 1"},
      {"scaled by 1.5, the image", {{800, 680}, 1.5}, 400, 300, nullptr},
  };
  Demo demo(host, timer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the host's field changes here and the demo is not told, so PanelAt has to work from the
    // client area as it is at the time of the call.
    host.client = c.client;
    const ColorPanel* panel = demo.PanelAt(c.x, c.y);
    EXPECT_EQ(panel != nullptr ? panel->Caption() : "no panel",
              c.caption != nullptr ? c.caption : "no panel");
  }
}

TEST_F(DemoTest, APanelsClickPicksWithItsColourAndCaption)
{
  Demo demo(host, timer);
  EXPECT_EQ(demo.BakPanel.Color(), FormDescription::kBackgroundStart);
  host.pickAnswer = PanelColor::FromRGB(10, 20, 30);
  demo.PanelClick(demo.BakPanel);
  host.pickAnswer.reset(); // cancelled
  demo.PanelClick(demo.Col2Panel);
  // The cancelled click counts too: the host is asked on each click, and the panel's colour
  // changes only if an answer comes back.
  ASSERT_EQ(host.picks.size(), 2u);
  EXPECT_EQ(host.picks[0].initial, FormDescription::kBackgroundStart);
  EXPECT_EQ(host.picks[0].title, "Background");
  EXPECT_EQ(host.picks[1].initial, FormDescription::kColor2Start);
  EXPECT_EQ(host.picks[1].title, "Colour 2");
  EXPECT_EQ(demo.BakPanel.Color(), PanelColor::FromRGB(10, 20, 30));
  EXPECT_EQ(demo.Col2Panel.Color(), FormDescription::kColor2Start);
  EXPECT_EQ(demo.Col1Panel.Color(), FormDescription::kColor1Start);
}

TEST_F(DemoTest, FramesRunWhileSeenOrInARunWithALengthOnceShown)
{
  struct Case {
    const char* name;
    bool running;
    bool drawUnseen;
    std::vector<Showing> shown; // one after another; the last one is asked about
    bool wanted;
  };
  using S = Showing;
  // Running is needed in every case that wants frames. Drawing unseen adds the covered and hidden
  // states, but only after the form has been shown, and covered counts as shown: a first state of
  // Covered gives frames, a first state of Hidden does not.
  const Case cases[] = {
      {"seen", true, false, {S::Seen}, true},
      {"covered", true, false, {S::Covered}, false},
      {"hidden", true, false, {S::Hidden}, false},
      {"start-up unfinished", false, false, {S::Seen}, false},
      {"a run with a length, never shown", true, true, {S::Hidden}, false},
      {"a run with a length, covered", true, true, {S::Covered}, true},
      {"a run with a length, hidden after it was seen", true, true, {S::Seen, S::Hidden}, true},
      {"hidden after it was seen", true, false, {S::Seen, S::Hidden}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo demo(host, timer);
    demo.Running = c.running;
    demo.DrawUnseen(c.drawUnseen);
    bool wanted = false;
    for (const Showing shown : c.shown) {
      host.shown = shown;
      // Asked after every state, not just the last: the demo learns of a state only by asking the
      // host, so a Seen that was skipped here could not count for the Hidden after it.
      wanted = demo.FramesWanted();
    }
    EXPECT_EQ(wanted, c.wanted);
  }
}

TEST_F(DemoTest, WhileTheDemoLivesTheHostsDialogsAndLoopEndServeTheProgram)
{
  {
    // The block ends the demo's life before the checks below it, while the host lives on and can
    // show whether anything still reaches it.
    Demo demo(host, timer);
    ShowMessageBox("File not found  - font.tga", "TGA Texture");
    host.pickAnswer = PanelColor::FromRGB(1, 2, 3);
    // The answer differs from the initial colour, so handing back the colour passed in would not
    // pass.
    EXPECT_EQ(PickColour(PanelColor::FromRGB(4, 5, 6), "Colour 1"), host.pickAnswer);
    Application().Terminate();
    EXPECT_EQ(host.quits, 1);
    // Without a context nothing is drawn.
    demo.Running = true;
    EXPECT_FALSE(demo.Frame());
    EXPECT_EQ(host.presents, 0);
  }
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "File not found  - font.tga");
  EXPECT_EQ(host.boxes[0].caption, "TGA Texture");
  ASSERT_EQ(host.picks.size(), 1u);
  EXPECT_EQ(host.picks[0].title, "Colour 1");
  // Gone with the demo.
  ::testing::internal::CaptureStderr();
  // With no demo alive the box becomes a line on standard error, caption first, and the host's
  // list of boxes stays at one.
  ShowMessageBox("after", "Error");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: after\n");
  Application().Terminate();
  EXPECT_EQ(host.quits, 1);
  EXPECT_EQ(host.boxes.size(), 1u);
}
