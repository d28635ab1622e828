// The three colour panels: a click opens the colour picker on the panel's
// colour, a confirmed choice becomes the panel's colour and the next frame
// uses it, a cancel keeps it.
#include "tests/gui/FormHarness.h"


#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>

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

const PanelCase kPanels[] = {
    {"Col1Panel", &TGLForm::Col1Panel, &ClientLayout::Col1Panel, "Colour 1", {0x00E2E2E2}, 30, 660},
    {"Col2Panel", &TGLForm::Col2Panel, &ClientLayout::Col2Panel, "Colour 2", {0x00E1FFFF}, 770, 660},
    {"BakPanel", &TGLForm::BakPanel, &ClientLayout::BakPanel, "Background", {0x00AE8066}, 30, 615},
};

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

// The real colour dialog, found once it is open, given a colour and accepted.
TEST_F(PanelsTest, RealColourDialogGivesThePanelItsColour)
{
  SetPickColourFunction({}); // back to the toolkit's dialog
  TGLForm& glForm = MakeForm();

  QString dialogTitle;
  QColor preselected;
  bool found = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QColorDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible())
        continue;
      poll.stop();
      found = true;
      dialogTitle = dialog->windowTitle();
      preselected = dialog->currentColor();
      dialog->setCurrentColor(QColor(10, 20, 30));
      dialog->accept();
      return;
    }
  });
  poll.start();
  // Gives up after a while, so a dialog that never shows cannot hang the test.
  QTimer::singleShot(10000, &poll, [&] {
    poll.stop();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QColorDialog*>(widget))
        dialog->reject();
  });

  QTest::mouseClick(&glForm, Qt::LeftButton, {}, LogicalCentre(glForm.Layout().Col2Panel));
  ASSERT_TRUE(found);
  EXPECT_NE(dialogTitle.indexOf(QStringLiteral("Colour 2")), -1) << dialogTitle.toStdString();
  EXPECT_EQ(preselected, QColor(255, 255, 225));
  EXPECT_EQ(glForm.Col2Panel->Color().Value, 0x001E140Au); // blue 30, green 20, red 10
  DrawFrame();
  EXPECT_TRUE(ColourAt(Shown(), 770, 660, 10, 20, 30));
}

} // namespace
