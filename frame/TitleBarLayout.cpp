/*
 * Divides a window into outline, title bar, buttons and client, and tells which of them a point is
 * over. The layout is computed from size and state, and the hit test reads nothing but that
 * result, so a resize or state change needs a new layout before the next hit. The size functions
 * run the same normal-state arithmetic the other way, from client to window.
 */
#include "frame/TitleBarLayout.h"

#include <algorithm>
#include <utility>

namespace {

namespace tb = TitleBarMetrics;

// Room for the caption beside the buttons when the window is as narrow as
// it may be.
constexpr int kLeastCaption = 64;

// Places count from the right, 0 being the rightmost, and each takes 28 pixels: the button and the
// gap after it. In a normal window 400 wide the bar ends at 399, so close starts at 371 and
// minimise at 315.
PixelRect button(const PixelRect& bar, int fromTheRight)
{
  const int x = bar.X + bar.Width - (fromTheRight + 1) * (tb::kButtonSize + tb::kButtonGap);
  return {x, bar.Y + (bar.Height - tb::kButtonSize) / 2, tb::kButtonSize, tb::kButtonSize};
}

} // namespace

TitleBarLayout ComputeTitleBarLayout(int width, int height, WindowState state, TitleButtons buttons)
{
  TitleBarLayout layout;
  layout.Width = std::max(width, 0);
  layout.Height = std::max(height, 0);
  layout.State = state;
  if (state == WindowState::FullScreen) {
    layout.Client = {0, 0, layout.Width, layout.Height};
    return layout;
  }
  const int outline = state == WindowState::Normal ? tb::kOutline : 0;
  layout.Outline = outline;
  layout.Band = state == WindowState::Normal ? tb::kBand : 0;
  // Clamped so that a window narrower than its two outlines gets an empty bar, not one of negative
  // width.
  const int inner = std::max(layout.Width - 2 * outline, 0);
  layout.Bar = {outline, outline, inner, tb::kBarHeight};
  const int below = outline + tb::kBarHeight;
  layout.Client = {outline, below, inner, std::max(layout.Height - below - outline, 0)};
  layout.Close = button(layout.Bar, 0);
  if (buttons == TitleButtons::All) {
    layout.Maximise = button(layout.Bar, 1);
    layout.Minimise = button(layout.Bar, 2);
  }
  return layout;
}

WindowSize WindowSizeForClient(int clientWidth, int clientHeight)
{
  return {clientWidth + 2 * tb::kOutline, clientHeight + tb::kBarHeight + 2 * tb::kOutline};
}

WindowSize MinimumWindowSize()
{
  // 84 pixels of buttons and 64 of caption make a client 148 wide, so a window 150 wide.
  const int buttons = 3 * (tb::kButtonSize + tb::kButtonGap);
  const int strip = FormDescription::kPanel1Height + FormDescription::kBakPanelHeight;
  return WindowSizeForClient(buttons + kLeastCaption, strip + 1);
}

WindowHit HitTestTitleBar(const TitleBarLayout& layout, double x, double y)
{
  if (x < 0 || y < 0 || x >= layout.Width || y >= layout.Height)
    return {};
  // Tested before the band because they overlap: a button starts at row 4 of a normal window, and
  // the band covers rows 0 to 5.
  for (const auto& [rect, part] : {std::pair{layout.Minimise, WindowPart::Minimise},
                                   {layout.Maximise, WindowPart::Maximise},
                                   {layout.Close, WindowPart::Close}})
    if (rect.Contains(x, y))
      return {part, 0};
  if (layout.Band > 0) {
    const double band = layout.Band, corner = TitleBarMetrics::kCorner;
    const bool left = x < band, right = x >= layout.Width - band;
    const bool top = y < band, bottom = y >= layout.Height - band;
    if (left || right || top || bottom) {
      // The point (10, 2) is in the top band and within 16 of the left edge, so it gives kLeft |
      // kTop, 3.
      unsigned edges = 0;
      if (left || ((top || bottom) && x < corner))
        edges |= WindowEdge::kLeft;
      if (right || ((top || bottom) && x >= layout.Width - corner))
        edges |= WindowEdge::kRight;
      if (top || ((left || right) && y < corner))
        edges |= WindowEdge::kTop;
      if (bottom || ((left || right) && y >= layout.Height - corner))
        edges |= WindowEdge::kBottom;
      return {WindowPart::Border, edges};
    }
  }
  if (layout.Bar.Contains(x, y))
    return {WindowPart::Caption, 0};
  if (layout.Client.Contains(x, y))
    return {WindowPart::Client, 0};
  return {};
}
