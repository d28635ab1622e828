/*
 * Scales the logical sizes to device pixels, then places the panels up from the bottom edge by
 * integer subtraction.
 */
#include "frame/ClientLayout.h"

#include <algorithm>
#include <cmath>

namespace {

int devicePixels(double logical, double ratio)
{
  return int(std::lround(logical * ratio));
}

} // namespace

ClientLayout ComputeClientLayout(int logicalWidth, int logicalHeight, double ratio)
{
  ClientLayout layout;
  layout.Width = std::max(0, devicePixels(logicalWidth, ratio));
  layout.Height = std::max(0, devicePixels(logicalHeight, ratio));
  layout.Ratio = ratio;
  layout.Border = std::max(1, devicePixels(1, ratio));
  const int panel1 = devicePixels(FormDescription::kPanel1Height, ratio);
  const int strip =
      devicePixels(FormDescription::kPanel1Height + FormDescription::kBakPanelHeight, ratio);
  const int panelWidth = devicePixels(FormDescription::kColorPanelWidth, ratio);
  layout.Strip = strip;
  layout.Panel1 = {0, layout.Height - panel1, layout.Width, panel1};
  // Takes what Panel1 leaves of the strip, so no row is lost or doubled: at ratio 1.5 the strip is
  // 120 and Panel1 is 58.5 rounded to 59, leaving 61, where 41 scaled alone would give 62.
  layout.BakPanel = {0, layout.Height - strip, layout.Width, strip - panel1};
  layout.Col1Panel = {0, layout.Panel1.Y, panelWidth, panel1};
  layout.Col2Panel = {layout.Width - panelWidth, layout.Panel1.Y, panelWidth, panel1};
  return layout;
}
