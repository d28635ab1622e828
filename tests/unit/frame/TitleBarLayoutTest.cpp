/*
 * Checks a window's title bar geometry in two steps: the first test compares the rectangles
 * computed for a size, state and button set with the design, and the second passes such layouts to
 * the hit test and compares the part and edges found at a point. The design sizes are restated as
 * constants instead of being read from the layout code, so a size changed there fails here until
 * both agree.
 */
#include "frame/TitleBarLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The bar's design, in logical pixels: 30 rows high inside a 1-pixel outline,
// three 24-pixel buttons centred in its height, 4 apart and 4 from its right
// end; a border 6 deep whose corners reach 16 along each edge.
constexpr int kBar = 30, kOutline = 1, kButton = 24, kGap = 4, kBand = 6, kCorner = 16;

using Edge = unsigned;
// Edges are flags that combine: a corner is expected as two of them, such as L | T, and a point on
// no border as 0.
constexpr Edge L = WindowEdge::kLeft, T = WindowEdge::kTop, R = WindowEdge::kRight,
               B = WindowEdge::kBottom;

} // namespace

TEST(TitleBarLayout, PartsLieWhereTheDesignPutsThemInEachState)
{
  // A window of 802 x 712 holds the form's 800 x 680 client.
  const TitleBarLayout normal = ComputeTitleBarLayout(802, 712, WindowState::Normal);
  EXPECT_EQ(normal.Outline, kOutline);
  EXPECT_EQ(normal.Band, kBand);
  EXPECT_EQ(normal.Bar, (PixelRect{1, 1, 800, kBar}));
  EXPECT_EQ(normal.Client, (PixelRect{1, 1 + kBar, 800, 680}));
  // Each button takes its own 24 pixels plus the gap of 4 to its right, so close starts at 801 -
  // 28 = 773, maximise at 745 and minimise at 717. The 6 rows left over in the bar are split
  // evenly, which puts the top at 1 + 3 = 4.
  const int closeX = 1 + 800 - (kButton + kGap), top = 1 + (kBar - kButton) / 2;
  EXPECT_EQ(normal.Close, (PixelRect{closeX, top, kButton, kButton}));
  EXPECT_EQ(normal.Maximise, (PixelRect{closeX - (kButton + kGap), top, kButton, kButton}));
  EXPECT_EQ(normal.Minimise, (PixelRect{closeX - 2 * (kButton + kGap), top, kButton, kButton}));
  // The way back from client to window: 800 + 2 columns of outline, and 680 + 30 rows of bar + 2
  // of outline.
  EXPECT_EQ(WindowSizeForClient(800, 680), (WindowSize{802, 712}));

  // Without an outline everything starts at 0, so the client gets the full width and 1000 - 30 =
  // 970 rows, and close moves to 1280 - 28 = 1252.
  const TitleBarLayout maximised = ComputeTitleBarLayout(1280, 1000, WindowState::Maximised);
  EXPECT_EQ(maximised.Outline, 0);
  EXPECT_EQ(maximised.Band, 0);
  EXPECT_EQ(maximised.Bar, (PixelRect{0, 0, 1280, kBar}));
  EXPECT_EQ(maximised.Client, (PixelRect{0, kBar, 1280, 1000 - kBar}));
  EXPECT_EQ(maximised.Close.X, 1280 - (kButton + kGap));

  const TitleBarLayout full = ComputeTitleBarLayout(1280, 1024, WindowState::FullScreen);
  EXPECT_EQ(full.Client, (PixelRect{0, 0, 1280, 1024}));
  // Hidden parts are given a size of zero, so that no point can lie in them.
  EXPECT_EQ(full.Bar.Height, 0);
  EXPECT_EQ(full.Close.Width, 0);

  // A dialog's bar closes only; where the other two would be is caption.
  const TitleBarLayout dialog =
      ComputeTitleBarLayout(400, 300, WindowState::Normal, TitleButtons::CloseOnly);
  EXPECT_EQ(dialog.Close.X, 1 + 398 - (kButton + kGap));
  EXPECT_EQ(dialog.Minimise.Width, 0);
  EXPECT_EQ(dialog.Maximise.Width, 0);

  // The buttons, some caption, and the panels' 80 rows with one above them.
  const WindowSize least = MinimumWindowSize();
  // The width is only bounded from below, at 2 + 84 + 40 = 126, while the height must be exactly 2
  // + 30 + 81 = 113.
  EXPECT_GE(least.Width, 2 * kOutline + 3 * (kButton + kGap) + 40);
  EXPECT_EQ(least.Height, 2 * kOutline + kBar + 80 + 1);
}

TEST(TitleBarLayout, APointIsOverThePartThatLiesThere)
{
  struct Case {
    const char* name;
    WindowState state;
    TitleButtons buttons;
    double x, y;
    WindowHit expected;
  };
  constexpr int width = 802, height = 712;
  // The same positions as in the first test: 773, 745 and 717.
  const int closeX = 1 + 800 - (kButton + kGap), maximiseX = closeX - (kButton + kGap),
            minimiseX = maximiseX - (kButton + kGap);
  constexpr auto N = WindowState::Normal, M = WindowState::Maximised, F = WindowState::FullScreen;
  constexpr auto all = TitleButtons::All, closeOnly = TitleButtons::CloseOnly;
  // The rows sit on both sides of each boundary. Rectangles include their first column and exclude
  // their end, so x = 802 is already outside. Buttons win over the border: close's last column, at
  // 796.5, is within 6 of the right edge and still counts as close. The border wins over caption
  // and client, and a corner reaches 16 along the edge: at x = 2, y = 15 gives L | T but y = 16
  // only L, and along the bottom x = 802 - 16 = 786 is the first column of R | B.
  const std::vector<Case> cases = {
      {"the caption", N, all, 400, 15, {WindowPart::Caption, 0}},
      {"between two buttons", N, all, maximiseX - 2, 15, {WindowPart::Caption, 0}},
      {"close", N, all, closeX + 12, 15, {WindowPart::Close, 0}},
      {"close's last column", N, all, closeX + kButton - 0.5, 15, {WindowPart::Close, 0}},
      {"maximise", N, all, maximiseX + 1, 4, {WindowPart::Maximise, 0}},
      {"minimise", N, all, minimiseX + 12, 26, {WindowPart::Minimise, 0}},
      {"a button over the top border", N, all, closeX + 5, 4, {WindowPart::Close, 0}},
      {"the image", N, all, 400, 300, {WindowPart::Client, 0}},
      {"a panel, inside the border", N, all, 30, height - kBand - 1, {WindowPart::Client, 0}},
      {"the left edge", N, all, 0, 300, {WindowPart::Border, L}},
      {"the left border's inner column", N, all, kBand - 0.5, 300, {WindowPart::Border, L}},
      {"the right edge", N, all, width - 1, 300, {WindowPart::Border, R}},
      {"the bottom edge", N, all, 400, height - 3, {WindowPart::Border, B}},
      {"the top edge over the caption", N, all, 400, 2, {WindowPart::Border, T}},
      {"the top-left corner", N, all, 1, 1, {WindowPart::Border, L | T}},
      {"down the left edge from the corner", N, all, 2, kCorner - 1, {WindowPart::Border, L | T}},
      {"below the corner's reach", N, all, 2, kCorner, {WindowPart::Border, L}},
      {"along the bottom to the right corner",
       N,
       all,
       width - kCorner,
       height - 1,
       {WindowPart::Border, R | B}},
      {"the top-right corner", N, all, width - 2, 3, {WindowPart::Border, T | R}},
      {"outside the window", N, all, width, 300, {WindowPart::None, 0}},
      {"above the window", N, all, 400, -1, {WindowPart::None, 0}},
      // Maximised, the edges belong to the bar and the client.
      {"maximised, the top edge", M, all, 400, 0, {WindowPart::Caption, 0}},
      {"maximised, the left edge", M, all, 0, 300, {WindowPart::Client, 0}},
      {"maximised, close", M, all, width - kGap - 1, 15, {WindowPart::Close, 0}},
      {"full screen, where the bar was", F, all, 400, 10, {WindowPart::Client, 0}},
      {"full screen, where close was", F, all, closeX + 12, 15, {WindowPart::Client, 0}},
      {"a dialog, where minimise would be",
       N,
       closeOnly,
       minimiseX + 12,
       15,
       {WindowPart::Caption, 0}},
      {"a dialog, close", N, closeOnly, closeX + 12, 15, {WindowPart::Close, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowHit hit =
        HitTestTitleBar(ComputeTitleBarLayout(width, height, c.state, c.buttons), c.x, c.y);
    // The part is compared as a number so that a failure prints readable values.
    EXPECT_EQ(int(hit.Part), int(c.expected.Part));
    EXPECT_EQ(hit.Edges, c.expected.Edges);
  }
}
