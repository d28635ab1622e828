#include "frame/ClientLayout.h"

#include <gtest/gtest.h>

// At every scale the panels keep their places in device pixels: each logical
// size is scaled and rounded on its own, the strip of the two bottom panels
// at once, so that BakPanel and Panel1 always fill it together.
TEST(ClientLayout, PanelsKeepTheirPlacesInDevicePixelsAtEveryScale)
{
  struct Case {
    const char* name;
    int width, height;
    double ratio;
    int deviceWidth, deviceHeight, strip, panel1, panelWidth, border;
  };
  const Case cases[] = {
      {"design size", 800, 680, 1, 800, 680, 80, 39, 400, 1},
      // 39 x 1.5 = 58.5 rounds to 59; the strip, 120, leaves 61 for BakPanel.
      {"one and a half", 800, 680, 1.5, 1200, 1020, 120, 59, 600, 2},
      {"double", 800, 680, 2, 1600, 1360, 160, 78, 800, 2},
      {"wider, double", 1100, 700, 2, 2200, 1400, 160, 78, 800, 2},
      // Narrower than both colour panels: Col2Panel keeps the right edge and
      // lies over Col1Panel.
      {"narrow", 500, 300, 1, 500, 300, 80, 39, 400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClientLayout layout = ComputeClientLayout(c.width, c.height, c.ratio);
    EXPECT_EQ(layout.Width, c.deviceWidth);
    EXPECT_EQ(layout.Height, c.deviceHeight);
    EXPECT_EQ(layout.Strip, c.strip);
    EXPECT_EQ(layout.Border, c.border);
    EXPECT_EQ(layout.VisibleHeight(), c.deviceHeight - c.strip);
    EXPECT_EQ(layout.Panel1, (PixelRect{0, c.deviceHeight - c.panel1, c.deviceWidth, c.panel1}));
    EXPECT_EQ(layout.BakPanel,
              (PixelRect{0, c.deviceHeight - c.strip, c.deviceWidth, c.strip - c.panel1}));
    EXPECT_EQ(layout.Col1Panel, (PixelRect{0, c.deviceHeight - c.panel1, c.panelWidth, c.panel1}));
    EXPECT_EQ(layout.Col2Panel, (PixelRect{c.deviceWidth - c.panelWidth, c.deviceHeight - c.panel1,
                                           c.panelWidth, c.panel1}));
  }
}

TEST(ClientLayout, AClientWithoutRowsHasNoImage)
{
  const ClientLayout layout = ComputeClientLayout(800, 0, 1);
  EXPECT_EQ(layout.Height, 0);
  EXPECT_EQ(layout.VisibleHeight(), 0);
}
