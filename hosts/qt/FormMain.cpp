#include <epoxy/gl.h>

#include "hosts/qt/FormMain.h"

#include "app/Application.h"
#include "core/Errors.h"
#include "hosts/linux/SwapControl.h"
#include "hosts/qt/CoverWatch.h"
#include "hosts/qt/Dialogs.h"
#include "hosts/qt/PanelStrip.h"
#include "hosts/qt/SurfaceFormat.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPalette>
#include <QScreen>

#include <cstring>
#include <string>
#include <utility>

template <typename Action> void TGLForm::guarded(Action&& action)
{
  try {
    action();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}

TGLForm::TGLForm(TTimerSystem& timerSystem, int presentInterval, QSize clientSize)
    : Rules(*this, timerSystem, presentInterval),
      Running(Rules.Running),
      Scene(Rules.Scene),
      TimerSystem(Rules.TimerSystem),
      Col1Panel(&Rules.Col1Panel),
      Col2Panel(&Rules.Col2Panel),
      BakPanel(&Rules.BakPanel),
      formFont(QStringLiteral("Sans Serif"))
{
  setSurfaceType(QWindow::OpenGLSurface);
  // The toolkit applies the format's interval itself on some platforms (on
  // every swap under Wayland), so it must agree with what is asked below.
  QSurfaceFormat surfaceFormat = SurfaceFormat();
  surfaceFormat.setSwapInterval(presentInterval);
  setFormat(surfaceFormat);
  // The title bar's text begins with a blank; the application's title,
  // which captions the error boxes, does not.
  setTitle(QStringLiteral(" Nubivent Demo"));
  formFont.setStyleHint(QFont::SansSerif);
  formFont.setPixelSize(FormDescription::kFontPixels);
  // The size is the window's before its native window and drawable are
  // made: a compositor takes the first buffer it is shown for the window's
  // size, and a buffer made at another size would be shown first.
  resize(clientSize);
  CentreOnScreen();

  idleTimer.setInterval(0);
  connect(&idleTimer, &QTimer::timeout, this, &TGLForm::onIdle);

  guarded([this] { FormCreate(); });
}

TGLForm::~TGLForm()
{
  idleTimer.stop();
  guarded([this] { FormDestroy(); });
}

void TGLForm::FormCreate()
{
  // The OpenGL entry points resolve lazily through libepoxy: nothing to load.
  // The window's drawable is made before the form is shown, so the whole of
  // start-up runs first.
  create();
  toolkitWarmUp.WindowMade();
  if (handle() == nullptr)
    throw EOSError(0);

  context = std::make_unique<QOpenGLContext>();
  context->setFormat(requestedFormat());
  if (!context->create())
    throw EOSError(0);
  spareSurface = std::make_unique<QOffscreenSurface>();
  spareSurface->setFormat(context->format());
  spareSurface->create();
  // On X11 start-up runs current on the window, whose drawable has the size
  // it is shown at. Under Wayland the toolkit adds the margins of the
  // decoration it draws to the window's buffer only when the window is
  // shown: current on the window now, the driver would make a buffer without
  // them, the first frame would be shown in it, and mutter and KWin take the
  // first buffer for the window's size. There start-up runs on a surface of
  // its own, and the toolkit sets the window's swap interval from its format
  // at every swap.
  QSurface* const startUpSurface =
      QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
          ? static_cast<QSurface*>(spareSurface.get())
          : this;
  if (!context->makeCurrent(startUpSurface))
    throw EOSError(0);
  coverWatch = CoverWatch::Start(*this, [this](bool value) { setCovered(value); });

  Rules.Start();
  updateFrames();
}

void TGLForm::FormDestroy()
{
  idleTimer.stop();
  coverWatch.reset();
  Rules.Stop(context && makeAnyCurrent());

  if (context)
    context->doneCurrent();
  context.reset();
  spareSurface.reset();
  destroy();
}

bool TGLForm::MakeCurrent()
{
  // Made current every frame: on Wayland this also binds the buffer that the
  // toolkit frames with its window decoration when it presents.
  if (!context || !context->makeCurrent(this))
    return false;
  // The toolkit may draw the window through a buffer of its own (under a
  // Wayland window decoration) and stop when the decoration goes (full
  // screen) without unbinding it; the window's buffer is bound every time.
  glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
  return true;
}

bool TGLForm::makeAnyCurrent()
{
  // By shutdown the toolkit may have destroyed the window's own surface.
  if (handle() != nullptr && context->makeCurrent(this))
    return true;
  return spareSurface && spareSurface->isValid() && context->makeCurrent(spareSurface.get());
}

void TGLForm::Present()
{
  context->swapBuffers(this);
}

void TGLForm::SetVSync(bool On)
{
  Rules.SetVSync(On);
}

void TGLForm::SetSwapInterval(int interval)
{
  // Set on what start-up made current: the window's drawable on X11; under
  // Wayland the toolkit applies the format's interval at every swap.
  swapControlled = SetCurrentSwapInterval(interval) != SwapControl::Unavailable;
}

void TGLForm::CentreOnScreen()
{
  // Not from QRect::center(), which lies half a pixel up and left of the
  // middle of an area of even size.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect area = primary->availableGeometry();
    setPosition(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

ClientArea TGLForm::Client() const
{
  return {{width(), height()}, devicePixelRatio()};
}

Showing TGLForm::Shown() const
{
  if (!isExposed())
    return Showing::Hidden;
  return covered ? Showing::Covered : Showing::Seen;
}

void TGLForm::ApplicationEventsIdle(bool& Done)
{
  if (!Rules.Frame())
    return;
  Done = false;
  emit FramePresented();
}

void TGLForm::drawStill()
{
  if (!context || !isExposed())
    return;
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  Rules.DrawStill(PanelColor::FromRGB(std::uint8_t(window.red()), std::uint8_t(window.green()),
                                      std::uint8_t(window.blue())));
}

void TGLForm::PaintPanels(const ClientLayout& layout, const ColorPanel& bakPanel,
                          const ColorPanel& col1Panel, const ColorPanel& col2Panel,
                          PanelImage& into)
{
  toolkitWarmUp.Wait();
  const QImage strip =
      PaintPanelStrip(layout, bakPanel, col1Panel, col2Panel, formFont, QGuiApplication::palette());
  into.Width = strip.width();
  into.Height = strip.height();
  into.Rgba.resize(std::size_t(strip.width()) * std::size_t(strip.height()) * 4);
  for (int row = 0; row < strip.height(); ++row)
    std::memcpy(into.Rgba.data() + std::size_t(row) * std::size_t(strip.width()) * 4,
                strip.constScanLine(row), std::size_t(strip.width()) * 4);
}

QImage TGLForm::LastFrame() const
{
  const FrameImage& frame = Rules.LastFrame();
  if (frame.Empty())
    return {};
  return QImage(frame.Rgba.data(), frame.Width, frame.Height, frame.Width * 4,
                QImage::Format_RGBA8888)
      .copy();
}

void TGLForm::ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  QtMessageBox(text, caption, icon);
}

std::optional<PanelColor> TGLForm::PickColour(PanelColor initial, const std::string& title)
{
  return QtPickColour(initial, title);
}

void TGLForm::Close()
{
  close();
}

void TGLForm::Quit()
{
  QCoreApplication::quit();
}

void TGLForm::After(int milliseconds, std::function<void()> action)
{
  // With the form as the timer's context, an action never outlives it.
  QTimer::singleShot(milliseconds, this, std::move(action));
}

void TGLForm::FormKeyPress(char& Key)
{
  Rules.KeyPress(Key);
}

void TGLForm::FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers)
{
  Rules.KeyDown(Key);
}

void TGLForm::Col1PanelClick(ColorPanel* Sender)
{
  Rules.PanelClick(*Sender);
  // Frames pick the colour up by themselves; a still form shows it now.
  if (!FramesRunning())
    requestUpdate();
}

bool TGLForm::event(QEvent* event)
{
  if (event->type() == QEvent::UpdateRequest) {
    if (!Running)
      guarded([this] { drawStill(); });
    return true;
  }
  return QWindow::event(event);
}

void TGLForm::exposeEvent(QExposeEvent*)
{
  updateFrames();
  if (isExposed() && !Running)
    guarded([this] { drawStill(); });
}

void TGLForm::resizeEvent(QResizeEvent* event)
{
  QWindow::resizeEvent(event);
  if (!Running)
    requestUpdate();
}

void TGLForm::keyPressEvent(QKeyEvent* event)
{
  // Full screen and back, as desktop programs do it.
  if (event->key() == Qt::Key_F11 && !event->isAutoRepeat()) {
    if (visibility() == QWindow::FullScreen)
      showNormal();
    else
      showFullScreen();
    return;
  }
  guarded([&] {
    std::uint16_t virtualKey = 0;
    if (event->key() == Qt::Key_PageUp)
      virtualKey = kVkPrior;
    else if (event->key() == Qt::Key_PageDown)
      virtualKey = kVkNext;
    if (virtualKey != 0)
      FormKeyDown(virtualKey, event->modifiers());

    const QString text = event->text();
    char typed = 0;
    if (text.size() == 1 && text.at(0).unicode() < 128)
      typed = char(text.at(0).unicode());
    else if (event->key() == Qt::Key_Escape)
      typed = kEscapeKey;
    if (typed != 0)
      FormKeyPress(typed);
  });
}

ColorPanel* TGLForm::panelAt(const QPointF& position)
{
  return Rules.PanelAt(position.x(), position.y());
}

void TGLForm::mousePressEvent(QMouseEvent* event)
{
  pressedPanel = event->button() == Qt::LeftButton ? panelAt(event->position()) : nullptr;
}

// A click, as on the desktop: pressed and released over the same panel.
void TGLForm::mouseReleaseEvent(QMouseEvent* event)
{
  ColorPanel* const pressed = std::exchange(pressedPanel, nullptr);
  if (pressed != nullptr && event->button() == Qt::LeftButton &&
      panelAt(event->position()) == pressed)
    guarded([&] { Col1PanelClick(pressed); });
}

void TGLForm::setCovered(bool value)
{
  covered = value;
  updateFrames();
}

void TGLForm::DrawUnseen(bool on)
{
  Rules.DrawUnseen(on);
  updateFrames();
}

void TGLForm::updateFrames()
{
  if (Rules.FramesWanted()) {
    if (!idleTimer.isActive())
      idleTimer.start();
  } else {
    idleTimer.stop();
  }
}

void TGLForm::onIdle()
{
  // Nothing is drawn or swapped while the image cannot be seen; the next
  // expose starts the frames again.
  if (!Rules.FramesWanted()) {
    idleTimer.stop();
    return;
  }
  bool done = true;
  try {
    ApplicationEventsIdle(done);
  } catch (...) {
    // Stopped first, so that the box's own event loop draws no further frame.
    idleTimer.stop();
    Application().HandleException(std::current_exception());
    return;
  }
  if (done)
    idleTimer.stop();
}
