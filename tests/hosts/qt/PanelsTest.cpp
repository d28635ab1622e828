// The three colour panels: a click opens the colour picker on the panel's
// colour, a confirmed choice becomes the panel's colour and the next frame
// uses it, a cancel keeps it. The toolkit's own dialog is opened in every
// session by DesktopTest.
#include "tests/hosts/qt/FormHarness.h"

#include <QTest>

#include <cstdint>
#include <string>

namespace {

class PanelsTest : public FormTest {};

constexpr int kVisibleRows = 600;

struct PanelCase {
  const char* name;
  ColorPanel* const TGLForm::*panel;
  PixelRect ClientLayout::*rect;
  const char* caption;
  PanelColor start;
  int probeX, probeY; // a pixel of the panel, away from its caption
};

// clang-format off
const PanelCase kPanels[] = {
    {"Col1Panel", &TGLForm::Col1Panel, &ClientLayout::Col1Panel, "Colour 1", {0x00E2E2E2}, 30, 660},
    {"Col2Panel", &TGLForm::Col2Panel, &ClientLayout::Col2Panel, "Colour 2", {0x00E1FFFF}, 770, 660},
    {"BakPanel", &TGLForm::BakPanel, &ClientLayout::BakPanel, "Background", {0x00AE8066}, 30, 615},
};
// clang-format on

TEST_F(PanelsTest, ClickOpensThePickerOnThePanelAndTakesTheChoice)
{
  TGLForm& glForm = MakeForm();
  // Red, green and blue all differ, so a swapped byte order shows.
  const PanelColor chosen{0x00306090}; // red 0x90, green 0x60, blue 0x30
  for (const PanelCase& row : kPanels) {
    SCOPED_TRACE(row.name);
    [&] {
      ColorPanel* panel = glForm.*row.panel;
      picks.clear();
      pickAnswer = chosen;
      const QPoint centre = LogicalCentre(glForm.Layout().*row.rect);
      QTest::mouseClick(&glForm, Qt::LeftButton, {}, centre);
      ASSERT_EQ(picks.size(), 1u);
      EXPECT_EQ(picks[0].initial, row.start);
      EXPECT_NE(picks[0].title.find(row.caption), std::string::npos) << picks[0].title;
      EXPECT_EQ(panel->Color(), chosen);
      DrawFrame();
      EXPECT_TRUE(ColourAt(Shown(), row.probeX, row.probeY, 0x90, 0x60, 0x30));

      // The next click starts from the colour the panel has now.
      pickAnswer = std::nullopt;
      QTest::mouseClick(&glForm, Qt::LeftButton, {}, centre);
      ASSERT_EQ(picks.size(), 2u);
      EXPECT_EQ(picks[1].initial, chosen);
    }();
  }
}

TEST_F(PanelsTest, CancelKeepsEveryPanelsColour)
{
  TGLForm& glForm = MakeForm();
  pickAnswer = std::nullopt;
  for (const PanelCase& row : kPanels) {
    SCOPED_TRACE(row.name);
    QTest::mouseClick(&glForm, Qt::LeftButton, {}, LogicalCentre(glForm.Layout().*row.rect));
    EXPECT_EQ((glForm.*row.panel)->Color(), row.start);
  }
  EXPECT_EQ(picks.size(), 3u);
  DrawFrame();
  const QImage image = Shown();
  for (const PanelCase& row : kPanels) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(ColourAt(image, row.probeX, row.probeY, row.start));
  }
  // The image still clears to the start background, 102, 128, 174.
  EXPECT_TRUE(ColourAt(image, 5, kVisibleRows - 5, 102, 128, 174));
}

TEST_F(PanelsTest, BlackBackgroundClearsTheNextFrameToBlack)
{
  TGLForm& glForm = MakeForm();
  DrawFrame();
  ASSERT_TRUE(ColourAt(Shown(), 5, kVisibleRows - 5, 102, 128, 174));

  pickAnswer = PanelColor{0x00000000};
  QTest::mouseClick(&glForm, Qt::LeftButton, {}, LogicalCentre(glForm.Layout().BakPanel));
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_NE(picks[0].title.find("Background"), std::string::npos) << picks[0].title;
  DrawFrame();
  const QImage image = Shown();
  // Corners of the image, well outside every model.
  EXPECT_TRUE(ColourAt(image, 5, kVisibleRows - 5, 0, 0, 0));
  EXPECT_TRUE(ColourAt(image, 795, kVisibleRows - 5, 0, 0, 0));
  EXPECT_TRUE(ColourAt(image, 30, 615, 0, 0, 0)); // the panel itself
}

} // namespace
