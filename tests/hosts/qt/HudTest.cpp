// Placement of the heads-up text in the image: a virtual screen of 640 x 480
// units stretched over the whole client area, the panels' strip included.
#include "tests/hosts/qt/FormHarness.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

class HudTest : public FormTest {
protected:
  // With every colour black the clouds and the background are black too, so
  // any bright pixel of the image is a glyph of the white text.
  TGLForm& MakeDarkForm()
  {
    TGLForm& glForm = MakeForm();
    for (ColorPanel* panel : {glForm.Col1Panel, glForm.Col2Panel, glForm.BakPanel})
      panel->SetColor(PanelColor{0});
    return glForm;
  }
};

constexpr int kStripHeight = 39 + 41; // Panel1 and BakPanel cover the image
constexpr double kVirtualWidth = 640;
constexpr double kVirtualHeight = 480;
constexpr double kLineTops[] = {1, 17, 32, 47, 62};
constexpr double kGlyphHeight = 16;
constexpr double kPenX = 2;

bool isGlyph(QRgb pixel)
{
  return qRed(pixel) >= 128 && qGreen(pixel) >= 128 && qBlue(pixel) >= 128;
}

struct InkBox {
  bool any = false;
  int left = 0, top = 0, right = 0, bottom = 0; // inclusive pixel indices
};

// Glyph pixels of the image rows that are not behind the panels.
InkBox findInk(const QImage& image, int firstRow, int lastRow)
{
  InkBox box;
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!isGlyph(image.pixel(x, y)))
        continue;
      if (!box.any) {
        box = {true, x, y, x, y};
        continue;
      }
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

InkBox findInk(const QImage& image)
{
  return findInk(image, 0, image.height() - kStripHeight - 1);
}

// The pixel row whose centre lies at virtual y, for a client height.
double rowAt(double virtualY, int clientHeight)
{
  return virtualY * clientHeight / kVirtualHeight - 0.5;
}

TEST_F(HudTest, FiveLinesSitInTheirCellsAtTheDesignSize)
{
  MakeDarkForm();
  DrawFrame();
  const QImage image = Shown();
  ASSERT_EQ(image.size(), QSize(800, 680));
  const InkBox ink = findInk(image);
  ASSERT_TRUE(ink.any) << "no text in the image";

  // One unit is 1.25 pixels wide and 680 / 480 high: line 1's cell covers
  // rows 1.4 to 24.1, line 5's rows 87.8 to 110.5, the pen starts at 2.5.
  EXPECT_GE(ink.top, 1);
  EXPECT_LE(ink.top, 24);
  EXPECT_GE(ink.bottom, 87);
  EXPECT_LE(ink.bottom, 111);
  EXPECT_GE(ink.left, 2);
  EXPECT_LE(ink.left, 7); // the first glyph starts within a few units of the pen

  // Every line has glyphs in the middle of its own cell.
  for (const double top : kLineTops) {
    SCOPED_TRACE(top);
    const int from = int(std::ceil(rowAt(top + 5, 680)));
    const int to = int(std::floor(rowAt(top + 11, 680)));
    EXPECT_TRUE(findInk(image, from, to).any) << "rows " << from << " to " << to;
  }
}

TEST_F(HudTest, OverlayIsTheSameForEveryModel)
{
  TGLForm& glForm = MakeDarkForm();
  DrawFrame();
  const InkBox sky = findInk(Shown());
  ASSERT_TRUE(sky.any);
  for (const std::uint16_t model : {std::uint16_t{1}, std::uint16_t{2}}) {
    SCOPED_TRACE(model);
    [&] {
      glForm.Scene.ModelIndex = model;
      DrawFrame();
      const InkBox ink = findInk(Shown());
      ASSERT_TRUE(ink.any);
      // Line 3 is the widest, so the frame rate's digits do not move the box.
      EXPECT_EQ(ink.left, sky.left);
      EXPECT_EQ(ink.top, sky.top);
      EXPECT_EQ(ink.right, sky.right);
      EXPECT_EQ(ink.bottom, sky.bottom);
    }();
  }
}

TEST_F(HudTest, TextGrowsWithTheWindowInEachDirectionOnItsOwn)
{
  TGLForm& glForm = MakeDarkForm();
  DrawFrame();
  const InkBox small = findInk(Shown());
  ASSERT_TRUE(small.any);

  // 1.5 times as wide, 1.25 times as high: the whole screen fits on 1280 x 1024.
  constexpr int kWidth = 1200;
  constexpr int kHeight = 850;
  glForm.setPosition(0, 0);
  glForm.resize(kWidth, kHeight);
  Pump(200);
  DrawFrame();
  const QImage image = Shown();
  ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
  const InkBox large = findInk(image);
  ASSERT_TRUE(large.any);

  // Pixel centres scale about the top-left corner; edges of filtered glyphs
  // may land a pixel either way.
  const double scaleX = kWidth / 800.0;
  const double scaleY = kHeight / 680.0;
  auto scaled = [](int pixel, double scale) { return (pixel + 0.5) * scale - 0.5; };
  EXPECT_NEAR(large.left, scaled(small.left, scaleX), 2);
  EXPECT_NEAR(large.right, scaled(small.right, scaleX), 2);
  EXPECT_NEAR(large.top, scaled(small.top, scaleY), 2);
  EXPECT_NEAR(large.bottom, scaled(small.bottom, scaleY), 2);
  // Still inside the cells: line 5 ends at virtual y 78, the pen at x 2.
  EXPECT_LE(large.bottom, rowAt(kLineTops[4] + kGlyphHeight, kHeight) + 1);
  EXPECT_GE(large.left, int(kPenX * kWidth / kVirtualWidth));
}

} // namespace
