/*
 * Picks a readable ink for a panel by comparing the luminance of its fill with that of the
 * candidate inks.
 */
#include "frame/PanelInk.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(std::uint8_t channel)
{
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(PanelColor color)
{
  return 0.2126 * linear(color.Red()) + 0.7152 * linear(color.Green()) +
         0.0722 * linear(color.Blue());
}

double ContrastRatio(PanelColor a, PanelColor b)
{
  const double first = RelativeLuminance(a);
  const double second = RelativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

PanelColor PanelInk(PanelColor fill, PanelColor paletteText)
{
  if (ContrastRatio(fill, paletteText) >= kReadableContrast)
    return paletteText;
  constexpr PanelColor black = PanelColor::FromRGB(0, 0, 0);
  constexpr PanelColor white = PanelColor::FromRGB(255, 255, 255);
  // For a fill of 102, 128, 174, white text reaches about 4.0 and is refused; black reaches about
  // 5.3 and is taken. A tie goes to black.
  return ContrastRatio(fill, black) >= ContrastRatio(fill, white) ? black : white;
}
