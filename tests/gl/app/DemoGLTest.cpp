// The demo's frames through a host that is no window: what a frame draws
// into the host's drawable (here a framebuffer object of the client's size),
// when the panels are painted again, what is presented and read back. Any
// host, the Win32 one as the Qt one, gets these frames from the same rules.
#include "tests/gl/GLContext.h"

#include "app/Application.h"
#include "app/Demo.h"
#include "core/Clock.h"
#include "frame/FormDescription.h"
#include "tests/fixtures/DataFolder.h"
#include "tests/fixtures/RecordingHost.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string dataFolder()
{
  return fixtures::DataFolder().string();
}

// 900 x 150 at scale 1: the strip is the bottom 39 + 41 = 80 rows; in the
// colour panels' row Colour 1 holds columns 0 to 399, Colour 2 500 to 899,
// and the window colour lies between them.
constexpr int kWidth = 900;
constexpr int kHeight = 150;
constexpr int kColourRow = kHeight - 20; // in Panel1, from the top
constexpr int kBackgroundRow = kHeight - 39 - 20;

class DemoGL : public GLTest {
protected:
  int Width() const override { return kWidth; }
  int Height() const override { return kHeight; }

  void SetUp() override
  {
    GLTest::SetUp();
    if (IsSkipped())
      return;
    RequireAssemblyPrograms();
    startFolder = std::filesystem::current_path();
    Application().SetExeDirOverride(dataFolder());
    host.client = {{kWidth, kHeight}, 1};
    host.current = true;
  }
  void TearDown() override
  {
    Application().SetExeDirOverride({});
    if (!startFolder.empty())
      std::filesystem::current_path(startFolder);
    GLTest::TearDown();
  }

  // A pixel of the image read back, x from the left and y from the top.
  static ::testing::AssertionResult ShownAt(const FrameImage& image, int x, int y,
                                            PanelColor expected)
  {
    const std::size_t at = (std::size_t(y) * std::size_t(image.Width) + std::size_t(x)) * 4;
    return Near({image.Rgba[at], image.Rgba[at + 1], image.Rgba[at + 2], image.Rgba[at + 3]},
                {expected.Red(), expected.Green(), expected.Blue()}, 0);
  }

  FrozenClock clock;
  TTimerSystem timer{clock};
  fixtures::RecordingHost host;
  std::filesystem::path startFolder;
};

} // namespace

TEST_F(DemoGL, AFrameDrawsThePanelsAsPaintedAndPaintsThemAgainOnlyWhenTheyChange)
{
  Demo demo(host, timer, 2);
  int heard = 0;
  demo.FramePresented = [&] { ++heard; };
  demo.Start();
  ASSERT_TRUE(demo.Running);
  // Vertical sync off first, then the interval asked for.
  EXPECT_EQ(host.intervals, (std::vector<int>{0, 2}));
  EXPECT_EQ(demo.SwapInterval(), 2);
  demo.KeepFrames(true);

  ASSERT_TRUE(demo.Frame());
  ASSERT_TRUE(demo.Frame());
  EXPECT_EQ(host.presents, 2);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(host.paints, 1) << "the same panels were painted again";
  const FrameImage& frame = demo.LastFrame();
  ASSERT_EQ(frame.Width, kWidth);
  ASSERT_EQ(frame.Height, kHeight);
  EXPECT_TRUE(ShownAt(frame, 200, kColourRow, FormDescription::kColor1Start));
  EXPECT_TRUE(ShownAt(frame, 700, kColourRow, FormDescription::kColor2Start));
  EXPECT_TRUE(ShownAt(frame, 450, kColourRow, fixtures::RecordingHost::kWindowColour));
  EXPECT_TRUE(ShownAt(frame, 450, kBackgroundRow, FormDescription::kBackgroundStart));
  // Above the strip the clouds and the text are drawn over the clear colour.
  int drawn = 0;
  for (int y = 0; y < kHeight - 80; ++y)
    for (int x = 0; x < kWidth; ++x)
      drawn += ShownAt(frame, x, y, FormDescription::kBackgroundStart) ? 0 : 1;
  EXPECT_GT(drawn, 0);

  const PanelColor picked = PanelColor::FromRGB(10, 200, 30);
  demo.Col1Panel.SetColor(picked);
  ASSERT_TRUE(demo.Frame());
  EXPECT_EQ(host.paints, 2);
  EXPECT_TRUE(ShownAt(demo.LastFrame(), 200, kColourRow, picked));
  // A new layout (a scale) is a new strip too.
  host.client.Ratio = 0.5;
  ASSERT_TRUE(demo.Frame());
  EXPECT_EQ(host.paints, 3);
  EXPECT_EQ(demo.LastFrame().Width, kWidth / 2);

  // Without a context on the window, no frame and nothing presented.
  host.current = false;
  EXPECT_FALSE(demo.Frame());
  EXPECT_EQ(host.presents, 4);
  host.current = true;
  demo.Stop(true);
}

TEST_F(DemoGL, WithoutFramesThePanelsStandOverTheWindowColour)
{
  Demo demo(host, timer);
  demo.KeepFrames(true);
  const PanelColor window = PanelColor::FromRGB(30, 60, 90);
  demo.DrawStill(window);
  EXPECT_EQ(host.presents, 1);
  const FrameImage& still = demo.LastFrame();
  ASSERT_EQ(still.Height, kHeight);
  for (const int y : {0, kHeight - 81})
    EXPECT_TRUE(ShownAt(still, 450, y, window)) << "row " << y;
  EXPECT_TRUE(ShownAt(still, 450, kBackgroundRow, FormDescription::kBackgroundStart));
  EXPECT_TRUE(ShownAt(still, 200, kColourRow, FormDescription::kColor1Start));
  demo.Stop(true);
}

// A host that shows the strip itself, under a drawable of only the rows above
// it (the Qt host under its own title bar): the drawable holds the rows a
// whole-client drawable holds above the strip, and the frame read back is the
// whole client, the strip as the host painted it below. llvmpipe may round a
// blended pixel a step apart when the image lies at another height in its
// drawable, hence the tolerance; a row out of place differs by far more.
TEST_F(DemoGL, AHostShowingTheStripApartGetsTheRowsAboveItAsTheWholeClientHasThem)
{
  Demo demo(host, timer);
  demo.Start();
  ASSERT_TRUE(demo.Running);
  demo.KeepFrames(true);
  ASSERT_TRUE(demo.Frame());
  const FrameImage whole = demo.LastFrame();
  ASSERT_EQ(whole.Height, kHeight);

  host.panelsApart = true;
  constexpr int kRows = kHeight - 80;
  {
    const Framebuffer rows(kWidth, kRows);
    ASSERT_TRUE(rows.Complete());
    ASSERT_TRUE(demo.Frame());
    const FrameImage apart = demo.LastFrame();
    ASSERT_EQ(apart.Width, kWidth);
    ASSERT_EQ(apart.Height, kHeight);
    EXPECT_TRUE(SameImage(apart.Rgba, whole.Rgba, kWidth, 2)) << "against the whole client's";
    // What the drawable itself holds, bottom row first: the image's rows
    // above the strip, the heads-up text's first line at its top.
    std::vector<std::uint8_t> above(whole.Rgba.begin(),
                                    whole.Rgba.begin() + std::ptrdiff_t(kWidth * kRows * 4));
    std::vector<std::uint8_t> bottomUp;
    for (int row = kRows - 1; row >= 0; --row)
      bottomUp.insert(bottomUp.end(), above.begin() + std::ptrdiff_t(row * kWidth * 4),
                      above.begin() + std::ptrdiff_t((row + 1) * kWidth * 4));
    EXPECT_TRUE(SameImage(rows.Pixels(), bottomUp, kWidth, 2)) << "what the drawable holds";
    // The strip was painted once, for the first frame, and not drawn since.
    EXPECT_EQ(host.paints, 1);
    EXPECT_EQ(host.presents, 2);

    // Still, the drawable is the window colour, and the strip is the host's
    // below it.
    const PanelColor window = PanelColor::FromRGB(30, 60, 90);
    demo.DrawStill(window);
    EXPECT_TRUE(ShownAt(demo.LastFrame(), 450, 0, window));
    EXPECT_TRUE(ShownAt(demo.LastFrame(), 450, kRows - 1, window));
    EXPECT_TRUE(ShownAt(demo.LastFrame(), 200, kColourRow, FormDescription::kColor1Start));
    EXPECT_TRUE(Near(rows.Pixel(450, 0), {30, 60, 90})) << "the drawable's bottom row";
  }
  demo.Stop(true);
}
