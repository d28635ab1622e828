#pragma once
// The title bar and outline that a host draws around the client itself where
// the window system draws none (a Wayland compositor that offers no
// server-side decorations: weston, GNOME's mutter): where each part lies in
// the window, and which part a point of the window is over. In logical
// pixels, as the window's own geometry and its pointer are; the host's
// painter scales them. Pure: the Qt host paints and hit-tests by it.
#include "frame/ClientLayout.h"

enum class WindowState { Normal, Maximised, FullScreen };

// What lies under a point of the window.
enum class WindowPart {
  None, // outside the window
  Client,
  Caption, // the bar between its buttons: moves the window
  Minimise,
  Maximise, // maximises, or restores a maximised window
  Close,
  Border, // the band along the edges that resizes the window
};

// The edges a press in the border moves, as bits.
namespace WindowEdge {
constexpr unsigned kLeft = 1;
constexpr unsigned kTop = 2;
constexpr unsigned kRight = 4;
constexpr unsigned kBottom = 8;
} // namespace WindowEdge

struct WindowHit {
  WindowPart Part = WindowPart::None;
  unsigned Edges = 0; // for the border: the edges a resize moves
  friend constexpr bool operator==(const WindowHit&, const WindowHit&) = default;
};

// A main window has all three buttons; a dialog only closes.
enum class TitleButtons { All, CloseOnly };

namespace TitleBarMetrics {
constexpr int kBarHeight = 30;
constexpr int kOutline = 1;     // around the window in its normal state
constexpr int kButtonSize = 24; // square, centred in the bar's height
constexpr int kButtonGap = 4;   // between two buttons, and right of the last
constexpr int kBand = 6;        // the border's depth in from the window's edges
constexpr int kCorner = 16;     // how far along an edge a corner's resize reaches
} // namespace TitleBarMetrics

// Rects from the window's top-left corner, in logical pixels; an empty rect
// is a part the window does not have in its state.
struct TitleBarLayout {
  int Width = 0; // the whole window
  int Height = 0;
  WindowState State = WindowState::Normal;
  int Outline = 0; // in the normal state only
  int Band = 0;    // in the normal state only: a maximised or full-screen
                   // window is not resized by hand
  PixelRect Bar;   // none full screen
  PixelRect Client;
  PixelRect Minimise;
  PixelRect Maximise;
  PixelRect Close;
  friend bool operator==(const TitleBarLayout&, const TitleBarLayout&) = default;
};

// The outline around the window, the bar along its top inside the outline,
// the client below the bar; the buttons at the bar's right end, close
// rightmost. Maximised: no outline and no border. Full screen: the client is
// the whole window.
TitleBarLayout ComputeTitleBarLayout(int width, int height, WindowState state,
                                     TitleButtons buttons = TitleButtons::All);

struct WindowSize {
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The window's size in its normal state around a client of this size.
WindowSize WindowSizeForClient(int clientWidth, int clientHeight);
// The least the window may shrink to: the buttons and some caption in the
// bar, and a client of the panels' strip and one row above it.
WindowSize MinimumWindowSize();

// A button wins over the border where the two meet (along the top); a corner
// of the border reaches along both edges, so that a press near a corner
// resizes both ways.
WindowHit HitTestTitleBar(const TitleBarLayout& layout, double x, double y);
