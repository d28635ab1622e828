// What a user sees and does, on whichever desktop this run is given: X11,
// native Wayland, both with no platform chosen, at any scale. ctest runs
// these cases in each of those sessions.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/FormDescription.h"

#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

namespace fd = FormDescription;

class DesktopTest : public FormTest {
protected:
  // The scale this session was started with, as the form must see it.
  static double SessionScale()
  {
    const char* scale = std::getenv("NUBIVENT_TEST_SCALE");
    // ctest starts every named session with its scale; one that came without
    // its scale ran at scale 1 whatever its name said.
    if (std::getenv("NUBIVENT_TEST_SESSION") != nullptr && scale == nullptr)
      ADD_FAILURE() << "a session started without its scale";
    return scale != nullptr ? std::atof(scale) : 1.0;
  }
};

// Between two colours channel by channel: what blending one over the other
// can give.
bool isBlendOf(QRgb pixel, PanelColor a, PanelColor b, int tolerance = 2)
{
  const auto within = [tolerance](int value, int x, int y) {
    return value >= std::min(x, y) - tolerance && value <= std::max(x, y) + tolerance;
  };
  return within(qRed(pixel), a.Red(), b.Red()) && within(qGreen(pixel), a.Green(), b.Green()) &&
         within(qBlue(pixel), a.Blue(), b.Blue());
}

// The bounding box of the pixels inside a panel's border that are not its
// fill: its caption's ink, smoothed edges included.
QRect inkWithin(const QImage& image, const PixelRect& panel, int border, PanelColor fill)
{
  QRect ink;
  for (int y = panel.Y + border; y < panel.Y + panel.Height - border; ++y)
    for (int x = panel.X + border; x < panel.X + panel.Width - border; ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int off = std::abs(qRed(pixel) - fill.Red()) + std::abs(qGreen(pixel) - fill.Green()) +
                      std::abs(qBlue(pixel) - fill.Blue());
      if (off > 60)
        ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

bool isGlyphInk(QRgb pixel)
{
  // The text is white; the brightest cloud colour has a blue of 225.
  return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250;
}

} // namespace

TEST_F(DesktopTest, FirstFrameShowsTheSkyTheTextAndThePanels)
{
  TGLForm& glForm = MakeForm();
  ASSERT_TRUE(glForm.Running);
  // A session that offers both leaves the choice to Qt, which takes Wayland.
  const char* session = std::getenv("NUBIVENT_TEST_SESSION");
  const bool x11 = session == nullptr || std::string(session) == "x11";
  EXPECT_EQ(QGuiApplication::platformName(),
            x11 ? QStringLiteral("xcb") : QStringLiteral("wayland"));
  EXPECT_DOUBLE_EQ(glForm.devicePixelRatio(), SessionScale());
  // Start-up switched vertical sync off: frames are presented as fast as
  // they are drawn. Wayland's EGL takes the interval; the test X server's
  // software GLX offers no swap control.
  EXPECT_EQ(glForm.SwapInterval(), 0);
  EXPECT_EQ(glForm.SwapControlled(), !x11);
  DrawFrame();
  const ClientLayout layout = glForm.Layout();
  const QImage image = Shown();
  ASSERT_EQ(image.size(), QSize(layout.Width, layout.Height));
  ASSERT_EQ(layout.Width, int(std::lround(800 * SessionScale())));

  // The corners of the image lie outside the sky mesh: the background.
  const int inset = int(5 * SessionScale());
  const int bottom = layout.VisibleHeight() - 1 - inset;
  EXPECT_TRUE(ColourAt(image, inset, bottom, fd::kBackgroundStart));
  EXPECT_TRUE(ColourAt(image, layout.Width - 1 - inset, bottom, fd::kBackgroundStart));

  // The model's origin projects to the centre of the client; around it the
  // sky mesh shows clouds over the background, and nothing else.
  const int cx = layout.Width / 2, cy = layout.Height / 2, half = int(50 * SessionScale());
  int clouded = 0, total = 0;
  for (int y = cy - half; y < cy + half; ++y)
    for (int x = cx - half; x < cx + half; ++x) {
      const QRgb pixel = image.pixel(x, y);
      ++total;
      ASSERT_TRUE(isBlendOf(pixel, fd::kBackgroundStart, fd::kColor2Start) ||
                  isBlendOf(pixel, fd::kBackgroundStart, fd::kColor1Start))
          << "pixel (" << x << ", " << y << ") is no blend of the background and a cloud colour";
      const QRgb bg = qRgb(fd::kBackgroundStart.Red(), fd::kBackgroundStart.Green(),
                           fd::kBackgroundStart.Blue());
      clouded += std::abs(qRed(pixel) - qRed(bg)) + std::abs(qBlue(pixel) - qBlue(bg)) > 12 ? 1 : 0;
    }
  EXPECT_GT(clouded, total / 5) << "hardly any cloud in the middle of the sky";

  // The first line of text: ink inside its cell of the 640 x 480 screen, and
  // none above it.
  const double unitX = layout.Width / 640.0, unitY = layout.Height / 480.0;
  int ink = 0;
  for (int y = 0; y < int(std::ceil(17 * unitY)); ++y)
    for (int x = 0; x < int(100 * unitX); ++x)
      if (isGlyphInk(image.pixel(x, y))) {
        ++ink;
        EXPECT_GE(x, int(std::floor(2 * unitX)) - 1) << "ink left of the pen at row " << y;
        EXPECT_GE(y, int(std::floor(1 * unitY)) - 1) << "ink above the line at column " << x;
      }
  EXPECT_GT(ink, 20) << "no text in the first line's cell";

  // The panels, each probed near its top-left corner inside the border.
  const int in = layout.Border + 2;
  for (const auto& [name, rect, colour] :
       {std::tuple{"BakPanel", layout.BakPanel, fd::kBackgroundStart},
        {"Col1Panel", layout.Col1Panel, fd::kColor1Start},
        {"Col2Panel", layout.Col2Panel, fd::kColor2Start}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ColourAt(image, rect.X + in, rect.Y + in, colour));
    EXPECT_TRUE(
        ColourAt(image, rect.X + rect.Width - 1 - in, rect.Y + rect.Height - 1 - in, colour));
  }
  EXPECT_EQ(layout.Strip, int(std::lround(80 * SessionScale())));

  // Each caption's ink is as large as the form's font, 11 pixels at scale 1,
  // makes it at the session's scale: a caption drawn at scale 1's size in a
  // strip twice as large is half as high and half as wide.
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(fd::kFontPixels);
  for (const auto& [panel, rect, colour] :
       {std::tuple{glForm.BakPanel, layout.BakPanel, fd::kBackgroundStart},
        {glForm.Col1Panel, layout.Col1Panel, fd::kColor1Start},
        {glForm.Col2Panel, layout.Col2Panel, fd::kColor2Start}}) {
    SCOPED_TRACE(panel->Caption());
    const QRectF logical =
        QFontMetricsF(font).tightBoundingRect(QString::fromStdString(panel->Caption()));
    const QRect caption = inkWithin(image, rect, layout.Border, colour);
    ASSERT_FALSE(caption.isEmpty()) << "no caption in the panel";
    const double width = logical.width() * SessionScale();
    const double height = logical.height() * SessionScale();
    EXPECT_NEAR(caption.width(), width, 2 + 0.1 * width);
    EXPECT_NEAR(caption.height(), height, 2 + 0.1 * height);
    // Centred in the panel, as the form's captions are.
    EXPECT_NEAR(caption.center().x(), rect.X + rect.Width / 2.0, 2 + 0.1 * width);
    EXPECT_NEAR(caption.center().y(), rect.Y + rect.Height / 2.0, 2 + 0.1 * height);
  }
}

TEST_F(DesktopTest, KeysChangeTheImage)
{
  clock.frozen = true; // every frame the same until a key changes something
  TGLForm& glForm = MakeForm();
  DrawFrame();
  const QImage sky = Shown();
  DrawFrame();
  ASSERT_EQ(Shown(), sky) << "two frames with the clock stopped differ";

  QTest::keyClick(&glForm, '+');
  DrawFrame();
  const QImage quad = Shown();
  EXPECT_EQ(glForm.Scene.ModelIndex, 1);
  const ClientLayout layout = glForm.Layout();
  // The strip of panels is the same; the image above it is not.
  EXPECT_EQ(quad.copy(0, layout.VisibleHeight(), layout.Width, layout.Strip),
            sky.copy(0, layout.VisibleHeight(), layout.Width, layout.Strip));
  EXPECT_NE(quad.copy(0, 0, layout.Width, layout.VisibleHeight()),
            sky.copy(0, 0, layout.Width, layout.VisibleHeight()));

  QTest::keyClick(&glForm, Qt::Key_PageDown);
  DrawFrame();
  EXPECT_EQ(glForm.Scene.ViewAngle, 50.0f);
  EXPECT_NE(Shown(), quad);
}

// The toolkit's own colour dialog opens on a click, preselects the panel's
// colour, and the accepted colour shows in the panel.
TEST_F(DesktopTest, PanelClickOpensTheColourDialog)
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
  const PixelRect panel = glForm.Layout().Col2Panel;
  EXPECT_TRUE(
      ColourAt(Shown(), panel.X + panel.Width - 10, panel.Y + panel.Height / 2, 10, 20, 30));
}

// Escape closes the form, and with it the application's event loop ends
// with status 0.
TEST_F(DesktopTest, EscapeEndsTheEventLoopWithStatusZero)
{
  TGLForm& glForm = MakeForm();
  QTimer::singleShot(100, &glForm, [&glForm] { QTest::keyClick(&glForm, Qt::Key_Escape); });
  // A form that does not close must not hang the run.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(glForm.isVisible());
  EXPECT_TRUE(boxes.empty());
}
