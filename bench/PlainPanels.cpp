/*
 * Paints the bottom strip of the client area into an RGBA image by filling four rectangles in
 * turn, each clipped to the strip.
 */
#include "bench/PlainPanels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

PanelImage PlainPanels(const ClientLayout& layout, const FrameColors& colors,
                       PanelColor windowColour)
{
  PanelImage panels;
  panels.Width = layout.Width;
  panels.Height = layout.Strip;
  panels.Rgba.resize(std::size_t(panels.Width) * std::size_t(panels.Height) * 4);
  // Rectangles are in client coordinates, so this row becomes image row 0: a height of 600 and a
  // strip of 100 give 500.
  const int stripTop = layout.Height - layout.Strip;
  const auto fill = [&](const PixelRect& rect, PanelColor color) {
    for (int y = std::max(rect.Y, stripTop); y < rect.Y + rect.Height && y < layout.Height; ++y) {
      for (int x = std::max(rect.X, 0); x < rect.X + rect.Width && x < layout.Width; ++x) {
        std::uint8_t* pixel =
            &panels.Rgba[(std::size_t(y - stripTop) * std::size_t(panels.Width) + std::size_t(x)) *
                         4];
        pixel[0] = color.Red();
        pixel[1] = color.Green();
        pixel[2] = color.Blue();
        pixel[3] = 0xFF;
      }
    }
  };
  // Later fills cover earlier ones, so the backgrounds must come before the two colour panels.
  fill(layout.BakPanel, colors.Background);
  fill(layout.Panel1, windowColour);
  fill(layout.Col1Panel, colors.Cloud1);
  fill(layout.Col2Panel, colors.Cloud2);
  panels.Serial = 1;
  return panels;
}
