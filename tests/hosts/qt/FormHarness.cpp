#include "tests/hosts/qt/FormHarness.h"

#include "tests/hosts/qt/DisplayOutput.h"
#include "tests/fixtures/FindPart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdlib>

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
  const QImage output = DisplayOutput(failure);
  if (output.isNull())
    return {};
  const QImage part = frame.convertToFormat(QImage::Format_RGB32);
  const auto at = FindPart(RgbOf{output}, RgbOf{part});
  if (!at) {
    failure = "the form's frame is nowhere on the " + std::to_string(output.width()) + " x " +
              std::to_string(output.height()) + " output";
    return {};
  }
  return output.copy(at->first, at->second, part.width(), part.height());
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
