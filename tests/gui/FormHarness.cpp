/*
 * Runs a real form inside a test and reads back what it shows. Each test works on its own copy of
 * the program's data, and message boxes and colour choices go to recorders instead of the screen.
 * After SetUp a test makes the form, draws frames through its idle handler and takes the pixels
 * from the form's kept frame, from the X server or from the compositor's output. The free
 * functions compare colours, find the program to run and type keys into another process's window.
 */
#include "tests/gui/FormHarness.h"

#include "tests/fixtures/FindPart.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

void FormTest::SetUp()
{
  ASSERT_TRUE(temporary.isValid());
  // Remembered because a test may change the working directory; TearDown goes back to it.
  startDir = std::filesystem::current_path();
  dataDir = std::filesystem::path(temporary.path().toStdString()) / "app";
  // A full copy lets a test change or remove data files without touching the source tree.
  std::filesystem::copy(NUBIVENT_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
  Application().SetExeDirOverride(dataDir.string());
  // The recorders capture this fixture, so TearDown has to put the previous functions back before
  // the fixture is gone.
  previousBox = SetMessageBoxFunction(
      [this](const std::string& text, const std::string& caption, MessageIcon icon) {
        boxes.push_back({text, caption, icon});
      });
  // The answer is read when the picker is called, so a test can set pickAnswer at any time before
  // that.
  previousPick = SetPickColourFunction([this](PanelColor initial, const std::string& title) {
    picks.push_back({initial, title});
    return pickAnswer;
  });
}

void FormTest::TearDown()
{
  // The form was built on a reference to the timer, so it goes first. The recorders are still in
  // place meanwhile and catch a message shown while it closes.
  form.reset();
  timer.reset();
  SetMessageBoxFunction(previousBox);
  SetPickColourFunction(previousPick);
  // Leaves the temporary folder, should a test have moved into it, before that folder is removed.
  std::filesystem::current_path(startDir);
}

TGLForm& FormTest::CreateForm()
{
  // Uses the client size from the form's description.
  return CreateForm({FormDescription::kClientWidth, FormDescription::kClientHeight});
}

TGLForm& FormTest::CreateForm(const QSize& clientSize)
{
  // As at the program's entry, the timer starts right before the form.
  timer = std::make_unique<TTimerSystem>(clock);
  form = std::make_unique<TGLForm>(*timer, 0, clientSize);
  // Where the X server lends the shown pixels back, frames are left as the
  // program draws them.
  form->KeepFrames(!OnX11());
  // The fixture keeps ownership; the reference holds until TearDown.
  return *form;
}

TGLForm& FormTest::MakeForm()
{
  CreateForm();
  form->show();
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must return
  // the form.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The first frames make the window's buffers; let them settle.
  Pump(50);
  return *form;
}

void FormTest::DrawFrame()
{
  // The idle handler takes this by reference. Its answer is not used, as each call here is meant
  // to draw once.
  bool done = true;
  form->ApplicationEventsIdle(done);
  Pump(50);
}

QImage FormTest::Shown() const
{
  // Handles events already waiting, so that a pending resize or repaint is not missed.
  QCoreApplication::processEvents();
  if (!OnX11())
    return form->LastFrame().convertToFormat(QImage::Format_RGB32);
  QImage image = form->screen()->grabWindow(form->winId()).toImage();
  // Drops the screen's scale from the image, so that it is treated as plain device pixels.
  image.setDevicePixelRatio(1);
  return image.convertToFormat(QImage::Format_RGB32);
}

namespace {

// The session's compositor, if any, as tests/gui/isolated-display.sh names it.
QString compositor()
{
  // An unset variable gives an empty string, which matches none of the names tested for.
  return QString::fromLocal8Bit(qgetenv("NUBIVENT_TEST_COMPOSITOR"));
}

// weston's output, through its screenshooter (the compositor runs with
// --debug, which offers it). It writes a file into its working folder.
QImage westonOutput(std::string& failure)
{
  // A fresh folder, so that any picture found in it comes from this call.
  QTemporaryDir folder;
  QProcess shooter;
  shooter.setWorkingDirectory(folder.path());
  shooter.start("weston-screenshooter", {});
  if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0) {
    failure = "weston-screenshooter failed: " + shooter.readAllStandardError().toStdString();
    return {};
  }
  const QStringList shots = QDir(folder.path()).entryList({"*.png"}, QDir::Files);
  // With more than one picture there would be no telling which is the output.
  if (shots.size() != 1) {
    failure = "weston-screenshooter left " + std::to_string(shots.size()) + " files";
    return {};
  }
  // The pixels are loaded into memory before the folder is removed on return.
  return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// The root window of another X server: where mutter and KWin nested in it
// show their output.
QImage rootOf(const QByteArray& displayName, std::string& failure)
{
  int screenNumber = 0;
  // xcb_connect returns an object even when it fails, which is why the error is asked for
  // separately and the connection is closed in either case.
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(displayName.constData(), &screenNumber), xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) {
    failure = "cannot connect to the X server " + displayName.toStdString();
    return {};
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // The display name also chooses a screen, whose number xcb_connect filled in; the iterator
  // starts at screen 0 and is moved on to it.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  const xcb_screen_t& screen = *screens.data;
  // The reply is allocated with malloc and freed when this function ends. The image returned is
  // therefore a copy and does not point into the reply.
  const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(connection.get(),
                          xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0,
                                        0, screen.width_in_pixels, screen.height_in_pixels, ~0u),
                          nullptr),
      std::free);
  const int width = screen.width_in_pixels, height = screen.height_in_pixels;
  // The length check rules out padded rows and other pixel sizes: 1024 x 768 must give exactly
  // 3145728 bytes.
  if (!reply || reply->depth != 24 ||
      xcb_get_image_data_length(reply.get()) != width * height * 4) {
    failure = "cannot read the root window of " + displayName.toStdString();
    return {};
  }
  // 24 bits in 32 a pixel, blue in the lowest byte: QImage's own layout.
  return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
      .copy();
}

// Where NUBIVENT_TEST_KEEP_SHOTS names a folder, an output in which the
// form's frame was not found is left there beside the frame, to be looked at.
void keepForLooking(const QImage& output, const QImage& frame)
{
  const QString folder = qEnvironmentVariable("NUBIVENT_TEST_KEEP_SHOTS");
  if (folder.isEmpty())
    return;
  // Process id and time in milliseconds keep shots of different runs apart, while the pair from
  // one call shares its stem.
  const QString stem = QStringLiteral("%1/%2-%3-")
                           .arg(folder)
                           .arg(QCoreApplication::applicationPid())
                           .arg(QDateTime::currentMSecsSinceEpoch());
  output.save(stem + "output.png");
  frame.save(stem + "frame.png");
}

// Gives FindPart the size and pixels of a QImage. It holds only a reference, so the image must
// outlive it, and it must have 32 bits a pixel.
struct RgbOf {
  const QImage& image;
  int width() const { return image.width(); }
  int height() const { return image.height(); }
  unsigned rgb(int x, int y) const
  {
    // The top byte of an RGB32 pixel carries no colour, so it is masked off before comparing.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFFu;
  }
};

} // namespace

// The names here must match the ones ShownByTheDisplay can handle, since tests can ask this first.
bool FormTest::DisplayReadsBack()
{
  const QString name = compositor();
  return OnX11() || name == "weston" || name == "mutter" || name == "kwin";
}

QImage FormTest::ShownByTheDisplay(const QImage& frame, std::string& failure) const
{
  // On X11 the window's own pixels can be grabbed, so the given frame is not needed to find it.
  if (OnX11())
    return Shown();
  const QString name = compositor();
  QImage output;
  if (name == "weston")
    output = westonOutput(failure);
  else if (name == "mutter" || name == "kwin")
    output = rootOf(qgetenv("NUBIVENT_TEST_OUTPUT_DISPLAY"), failure);
  else
    failure = "this session lends no pixels back";
  if (output.isNull())
    return {};
  // Both images are brought to RGB32, the layout RgbOf reads.
  const QImage part = frame.convertToFormat(QImage::Format_RGB32);
  const auto at = FindPart(RgbOf{output}, RgbOf{part});
  if (!at) {
    keepForLooking(output, part);
    failure = "the form's frame is nowhere on the " + std::to_string(output.width()) + " x " +
              std::to_string(output.height()) + " output";
    return {};
  }
  // Cut from the display's output at the place found, not taken from the form's frame.
  return output.copy(at->first, at->second, part.width(), part.height());
}

void FormTest::Pump(int milliseconds)
{
  // Events are handled during the wait, unlike in a plain sleep.
  QTest::qWait(milliseconds);
}

bool FormTest::OnX11()
{
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

QPoint FormTest::LogicalCentre(const PixelRect& rect) const
{
  const double ratio = form->devicePixelRatio();
  // Turns device pixels into the logical ones Qt's input events use. With X 100, width 51 and
  // ratio 2 the centre is 125.5 / 2 = 62.75, which gives 62.
  return QPoint(int(std::floor((rect.X + rect.Width / 2.0) / ratio)),
                int(std::floor((rect.Y + rect.Height / 2.0) / ratio)));
}

::testing::AssertionResult ColourAt(const QImage& image, int x, int y, int red, int green, int blue,
                                    int tolerance)
{
  // Checked before the pixel is read. A null image is 0 x 0, so it fails here for every point.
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
  // A variable that is set but empty counts as not set.
  return chosen != nullptr && *chosen != '\0' ? chosen : NUBIVENT_EXE;
}

std::string PreloadWith(const std::string& library)
{
  const char* first = std::getenv("NUBIVENT_TEST_PRELOAD");
  // The library from the environment goes first, with a space between, as LD_PRELOAD accepts. With
  // no variable and an empty argument the result is empty, and the caller can leave LD_PRELOAD
  // alone.
  return first != nullptr && *first != '\0' ? std::string(first) + " " + library : library;
}

// Waits for a visible window whose title matches, then types keys into it.
// The window may be gone before xdotool is done with it, so only finding it
// counts; whether the keys worked shows in what the program does next.
bool SendKeysToWindow(const QString& titlePattern, const QStringList& keys, bool untilGone)
{
  QProcess search;
  // With --sync xdotool itself waits for the window to appear; the 20 seconds below bound that
  // wait.
  search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", titlePattern});
  if (!search.waitForFinished(20000) || search.exitCode() != 0)
    return false;
  // Several windows may match, one id a line; the first is used.
  const QString window = QString::fromLocal8Bit(search.readAllStandardOutput()).split('\n').first();
  QProcess type;
  // One call both focuses the window and types, so the keys are sent only after the focus step.
  type.start("xdotool", QStringList{"windowfocus", "--sync", window, "key"} + keys);
  type.waitForFinished(20000);
  // Here true says only that a window was found.
  if (!untilGone)
    return true;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    QProcess still;
    // Without --sync this search answers at once, and a nonzero status means that no window
    // matches any more.
    still.start("xdotool", {"search", "--onlyvisible", "--name", titlePattern});
    still.waitForFinished(10000);
    if (still.exitCode() != 0)
      return true;
    QTest::qWait(50);
  }
  // The window was still there after 20 seconds.
  return false;
}
