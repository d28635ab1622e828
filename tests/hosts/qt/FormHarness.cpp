#include "tests/hosts/qt/FormHarness.h"

#include "tests/hosts/qt/DisplayOutput.h"
#include "tests/fixtures/FindPart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <tuple>

void FormTest::SetUp()
{
  ASSERT_TRUE(temporary.isValid());
  startDir = std::filesystem::current_path();
  dataDir = std::filesystem::path(temporary.path().toStdString()) / "app";
  std::filesystem::copy(NUBIVENT_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
  Application().SetExeDirOverride(dataDir.string());
  previousBox = SetMessageBoxFunction(
      [this](const std::string& text, const std::string& caption, MessageIcon icon) {
        boxes.push_back({text, caption, icon});
      });
  previousPick = SetPickColourFunction([this](PanelColor initial, const std::string& title) {
    picks.push_back({initial, title});
    return pickAnswer;
  });
}

void FormTest::TearDown()
{
  form.reset();
  timer.reset();
  SetMessageBoxFunction(previousBox);
  SetPickColourFunction(previousPick);
  std::filesystem::current_path(startDir);
}

TGLForm& FormTest::CreateForm()
{
  return CreateForm({FormDescription::kClientWidth, FormDescription::kClientHeight});
}

TGLForm& FormTest::CreateForm(const QSize& clientSize)
{
  // As at the program's entry, the timer starts right before the form.
  timer = std::make_unique<TTimerSystem>(clock);
  form = std::make_unique<TGLForm>(*timer, 0, clientSize, SessionTitleBar);
  // Where the X server lends the shown pixels back, frames are left as the
  // program draws them.
  form->KeepFrames(!OnX11());
  return *form;
}

TGLForm& FormTest::MakeForm()
{
  CreateForm();
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The first frames make the window's buffers; let them settle.
  Pump(50);
  return *form;
}

void FormTest::DrawFrame()
{
  bool done = true;
  form->ApplicationEventsIdle(done);
  Pump(50);
}

QImage FormTest::Shown() const
{
  QCoreApplication::processEvents();
  if (!OnX11())
    return form->LastFrame().convertToFormat(QImage::Format_RGB32);
  QImage image = form->screen()->grabWindow(form->winId()).toImage();
  image.setDevicePixelRatio(1);
  return image.convertToFormat(QImage::Format_RGB32);
}

bool FormTest::DisplayReadsBack()
{
  const QByteArray compositor = qgetenv("NUBIVENT_TEST_COMPOSITOR");
  return OnX11() || compositor == "weston" || compositor == "mutter" || compositor == "kwin";
}

QImage FormTest::DisplayOutput(std::string& failure) const
{
  if (OnX11())
    return form->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  return ReadSessionOutput(failure);
}

QImage FormTest::ShownByTheDisplay(const QImage& frame, std::string& failure) const
{
  if (OnX11())
    return Shown();
  QPoint at;
  QImage output;
  return ShownByTheDisplay(frame, failure, at, output);
}

QImage FormTest::ShownByTheDisplay(const QImage& frame, std::string& failure, QPoint& at,
                                   QImage& output) const
{
  output = DisplayOutput(failure);
  if (output.isNull())
    return {};
  const QImage part = frame.convertToFormat(QImage::Format_RGB32);
  const auto found = FindPart(RgbOf{output}, RgbOf{part});
  if (!found) {
    failure = "the form's frame is nowhere on the " + std::to_string(output.width()) + " x " +
              std::to_string(output.height()) + " output";
    return {};
  }
  at = QPoint(found->first, found->second);
  return output.copy(at.x(), at.y(), part.width(), part.height());
}

namespace {

// The bar's design, in logical pixels: 30 rows above the client, inside a
// 1-pixel outline in the normal state; three 24-pixel buttons, 3 below the
// bar's top, 4 apart and the last 4 from the bar's right end.
constexpr int kBarRows = 30, kOutline = 1, kButton = 24, kButtonTop = 3, kButtonStride = 28;
// Its colours: the window colour moved toward the text colour by a share.
constexpr double kActiveBar = 0.10, kInactiveBar = 0.04, kOutlineShare = 0.40;

QColor towardText(const QPalette& palette, double share)
{
  const QColor from = palette.color(QPalette::Window), to = palette.color(QPalette::WindowText);
  const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

int farFrom(QRgb pixel, const QColor& colour)
{
  return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
         std::abs(qBlue(pixel) - colour.blue());
}

// The ink within a rect of the output: the pixels far from the fill.
QRect inkIn(const QImage& output, const QRect& rect, const QColor& fill, int* count = nullptr)
{
  QRect ink;
  int pixels = 0;
  for (int y = std::max(rect.top(), 0); y <= rect.bottom() && y < output.height(); ++y)
    for (int x = std::max(rect.left(), 0); x <= rect.right() && x < output.width(); ++x)
      if (farFrom(output.pixel(x, y), fill) > 100) {
        ink |= QRect(x, y, 1, 1);
        ++pixels;
      }
  if (count != nullptr)
    *count = pixels;
  return ink;
}

} // namespace

::testing::AssertionResult FormTest::OwnTitleBarShown(const QImage& output,
                                                      const QPoint& client) const
{
  std::ostringstream failures;
  const auto check = [&failures](const ::testing::AssertionResult& result, const char* what) {
    if (!result)
      failures << "\n  " << what << ": " << result.message();
  };
  const double ratio = form->devicePixelRatio();
  const auto device = [ratio](double logical) { return int(std::lround(logical * ratio)); };
  const bool normal = (form->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
  const QPalette palette = QGuiApplication::palette();
  const QColor bar = towardText(palette, form->isActive() ? kActiveBar : kInactiveBar);
  const ClientLayout layout = form->Layout();
  const int rows = device(kBarRows), top = client.y() - rows;
  const int middle = top + rows / 2, left = client.x() + device(8);

  check(ColourAt(output, left, middle, bar.red(), bar.green(), bar.blue()),
        "the bar's fill, at the left of its middle row");
  check(ColourAt(output, left, top, bar.red(), bar.green(), bar.blue()), "the bar's top row");
  if (normal) {
    const QColor line = towardText(palette, kOutlineShare);
    const int outside = device(kOutline);
    for (const auto& [x, y, name] : {std::tuple{client.x() - outside, middle, "the outline's left"},
                                     {client.x() + layout.Width, middle, "the outline's right"},
                                     {left, top - outside, "the outline's top"},
                                     {left, client.y() + layout.Height, "the outline's bottom"}})
      check(ColourAt(output, x, y, line.red(), line.green(), line.blue()), name);
  } else if (client.x() != 0) {
    // Maximised, the window fills the output's width, with no outline.
    failures << "\n  maximised, the client begins " << client.x()
             << " pixels in from the output's left edge";
  }

  // The buttons from the right end of the bar, which spans the client's
  // width: a glyph in each, none in the gaps between them.
  const int clientWidth = int(std::lround(layout.Width / ratio));
  for (int index = 0; index < 3; ++index) {
    const char* name = index == 0 ? "close" : index == 1 ? "maximise or restore" : "minimise";
    const int x = client.x() + device(clientWidth - (index + 1) * kButtonStride);
    const QRect button(x, top + device(kButtonTop), device(kButton), device(kButton));
    int ink = 0, gap = 0;
    inkIn(output, button, bar, &ink);
    inkIn(output,
          QRect(button.right() + 1, button.top(), device(kButtonStride - kButton), button.height()),
          bar, &gap);
    if (ink < device(8))
      failures << "\n  no glyph in " << name << " (" << ink << " pixels of ink)";
    if (gap != 0)
      failures << "\n  " << gap << " pixels of ink right of " << name;
  }

  // The title, centred over the client (the window's middle), as large as
  // the desktop's font in bold makes it at this scale.
  QFont font = QGuiApplication::font();
  font.setBold(true);
  const QFontMetricsF metrics(font);
  const QRectF text = metrics.tightBoundingRect(QStringLiteral("Nubivent Demo"));
  const int room = device(3 * kButtonStride);
  const QRect title =
      inkIn(output, QRect(client.x() + room, top, layout.Width - 2 * room, rows), bar);
  if (title.isEmpty()) {
    failures << "\n  no title in the bar";
  } else {
    const double width = text.width() * ratio, height = text.height() * ratio;
    // The title's leading blank moves its ink right by half a blank.
    const double blank = metrics.horizontalAdvance(QLatin1Char(' ')) * ratio;
    const double centre = client.x() + layout.Width / 2.0 + blank / 2;
    if (std::abs(title.width() - width) > 2 + 0.1 * width ||
        std::abs(title.height() - height) > 2 + 0.15 * height ||
        std::abs(title.center().x() - centre) > 2 + blank ||
        std::abs(title.center().y() - middle) > 2 + 0.15 * height)
      failures << "\n  the title's ink is " << title.width() << " x " << title.height()
               << " around (" << title.center().x() << ", " << title.center().y() << "), "
               << "expected about " << width << " x " << height << " around (" << centre << ", "
               << middle << ")";
  }
  if (failures.str().empty())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the title bar above the client at (" << client.x()
                                       << ", " << client.y() << "):" << failures.str();
}

void FormTest::Pump(int milliseconds)
{
  QTest::qWait(milliseconds);
}

bool FormTest::OnX11()
{
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

QPoint FormTest::LogicalCentre(const PixelRect& rect) const
{
  const double ratio = form->devicePixelRatio();
  const PixelRect client = form->Frame().Client;
  return QPoint(client.X + int(std::floor((rect.X + rect.Width / 2.0) / ratio)),
                client.Y + int(std::floor((rect.Y + rect.Height / 2.0) / ratio)));
}

::testing::AssertionResult ColourAt(const QImage& image, int x, int y, int red, int green, int blue,
                                    int tolerance)
{
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                         << image.width() << " x " << image.height() << " image";
  const QRgb actual = image.pixel(x, y);
  if (std::abs(qRed(actual) - red) <= tolerance && std::abs(qGreen(actual) - green) <= tolerance &&
      std::abs(qBlue(actual) - blue) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << qRed(actual) << ", " << qGreen(actual)
         << ", " << qBlue(actual) << "), expected (" << red << ", " << green << ", " << blue
         << ") within " << tolerance;
}

::testing::AssertionResult ColourAt(const QImage& image, int x, int y, PanelColor expected,
                                    int tolerance)
{
  return ColourAt(image, x, y, expected.Red(), expected.Green(), expected.Blue(), tolerance);
}

std::string ProgramUnderTest()
{
  const char* chosen = std::getenv("NUBIVENT_TEST_EXECUTABLE");
  return chosen != nullptr && *chosen != '\0' ? chosen : NUBIVENT_EXE;
}

std::string PreloadWith(const std::string& library)
{
  const char* first = std::getenv("NUBIVENT_TEST_PRELOAD");
  return first != nullptr && *first != '\0' ? std::string(first) + " " + library : library;
}

// Waits for a visible window whose title matches, then types keys into it.
// The window may be gone before xdotool is done with it, so only finding it
// counts; whether the keys worked shows in what the program does next.
bool SendKeysToWindow(const QString& titlePattern, const QStringList& keys, bool untilGone)
{
  // xdotool gives up on the whole search when a window it looks at goes
  // away meanwhile (a window of the toolkit's own or of the session bus),
  // so a search that fails is made again.
  QElapsedTimer searching;
  searching.start();
  QString window;
  while (window.isEmpty()) {
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", titlePattern});
    const bool found = search.waitForFinished(20000) && search.exitCode() == 0;
    if (found)
      window = QString::fromLocal8Bit(search.readAllStandardOutput()).split('\n').first();
    else if (searching.elapsed() >= 20000)
      return false;
    else
      QTest::qWait(50);
  }
  QProcess type;
  type.start("xdotool", QStringList{"windowfocus", "--sync", window, "key"} + keys);
  type.waitForFinished(20000);
  if (!untilGone)
    return true;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    QProcess still;
    still.start("xdotool", {"search", "--onlyvisible", "--name", titlePattern});
    still.waitForFinished(10000);
    if (still.exitCode() != 0)
      return true;
    QTest::qWait(50);
  }
  return false;
}
