#pragma once
// Where the parts of the form's client area lie, in device pixels: the image
// on top, and along the bottom edge the strip of the colour panels, which
// covers the bottom rows of the image. Pure: the form and the benchmarks'
// bare loops place their image by it.
#include "frame/FormDescription.h"

// x from the client's left edge, y from its top edge.
struct PixelRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;

  bool Contains(double x, double y) const
  {
    return x >= X && x < X + Width && y >= Y && y < Y + Height;
  }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct ClientLayout {
  int Width = 0; // the whole client, the strip included
  int Height = 0;
  int Strip = 0;    // rows at the bottom behind BakPanel and Panel1
  int Border = 1;   // width of a panel's single-line border
  double Ratio = 1; // device pixels per logical pixel
  PixelRect Panel1;
  PixelRect Col1Panel;
  PixelRect Col2Panel;
  PixelRect BakPanel;

  int VisibleHeight() const { return Height > Strip ? Height - Strip : 0; }
  friend bool operator==(const ClientLayout&, const ClientLayout&) = default;
};

// Panel1 on the bottom edge, BakPanel directly above it, both full width;
// Col1Panel at Panel1's left and Col2Panel anchored to its right edge, each
// 400 wide. Every logical size is scaled by the device pixel ratio and rounded
// on its own, so the panels keep their places in device pixels at any scale.
ClientLayout ComputeClientLayout(int logicalWidth, int logicalHeight, double devicePixelRatio);
