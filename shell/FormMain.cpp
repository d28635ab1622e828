#include <epoxy/gl.h>

#include "shell/FormMain.h"

#include "app/Application.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "shell/CoverWatch.h"
#include "shell/SurfaceFormat.h"
#include "shell/QtDialogs.h"
#include "hosts/linux/SwapControl.h"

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

namespace {

// Virtual-key codes of the two keys that tilt the camera.
constexpr std::uint16_t kVkPrior = 33; // Page Up
constexpr std::uint16_t kVkNext = 34;  // Page Down
constexpr char kEscape = 27;
constexpr float kViewStep = 5; // degrees
constexpr double kScaleStep = 0.1;

const char* const kRenderpathMessage =
    "None of the needed renderpaths is supported by your hardware!\rExiting app.";

} // namespace

template <typename Action> void TGLForm::guarded(Action&& action)
{
  try {
    action();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}

TGLForm::TGLForm(TTimerSystem& timerSystem, int presentInterval, QSize clientSize)
    : TimerSystem(timerSystem),
      bakPanel(QStringLiteral("Background"), FormDescription::kBackgroundStart),
      col1Panel(QStringLiteral("Colour 1"), FormDescription::kColor1Start),
      col2Panel(QStringLiteral("Colour 2"), FormDescription::kColor2Start),
      formFont(QStringLiteral("Sans Serif")),
      requestedSwapInterval(presentInterval)
{
  setSurfaceType(QWindow::OpenGLSurface);
  // The toolkit applies the format's interval itself on some platforms (on
  // every swap under Wayland), so it must agree with what is asked below.
  QSurfaceFormat surfaceFormat = SurfaceFormat();
  surfaceFormat.setSwapInterval(requestedSwapInterval);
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

  // The toolkit's dialogs and its way to end the event loop serve the
  // program while the form lives.
  SetHostDialogs(QtMessageBox, QtPickColour);
  Application().SetHostQuit([] { QCoreApplication::quit(); });
  guarded([this] { FormCreate(); });
}

TGLForm::~TGLForm()
{
  idleTimer.stop();
  guarded([this] { FormDestroy(); });
  Application().SetHostQuit({});
  SetHostDialogs({}, {});
}

void TGLForm::FormCreate()
{
  // The OpenGL entry points resolve lazily through libepoxy: nothing to load.
  // The window's drawable is made before the form is shown, so the whole of
  // start-up runs first.
  create();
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

  if (Scene.Start(Application().ExeDir()) == Renderer::StartResult::MissingExtensions) {
    ShowMessageBox(kRenderpathMessage, "Error", MessageIcon::Error);
    Application().Terminate();
    return;
  }
  SetVSync(false);
  if (requestedSwapInterval != 0)
    setSwapInterval(requestedSwapInterval);
  Scene.BuildSky();
  // Set only once the sky mesh is built too, so that no frame ever draws a
  // mesh that start-up did not finish.
  Running = true;
  updateFrames();
}

void TGLForm::FormDestroy()
{
  idleTimer.stop();
  coverWatch.reset();
  // The font's display lists and every other GL object go while the context
  // is current; without one, none is touched.
  if (context && makeCurrent())
    Scene.Release();
  else
    Scene.Abandon();
  Scene.Model2.reset();
  Scene.Model1.reset();

  if (context)
    context->doneCurrent();
  context.reset();
  spareSurface.reset();
  destroy();
}

bool TGLForm::makeCurrentOnWindow()
{
  if (!context->makeCurrent(this))
    return false;
  // The toolkit may draw the window through a buffer of its own (under a
  // Wayland window decoration) and stop when the decoration goes (full
  // screen) without unbinding it; the window's buffer is bound every time.
  glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
  return true;
}

bool TGLForm::makeCurrent()
{
  // By shutdown the toolkit may have destroyed the window's own surface.
  if (handle() != nullptr && context->makeCurrent(this))
    return true;
  return spareSurface && spareSurface->isValid() && context->makeCurrent(spareSurface.get());
}

void TGLForm::SetVSync(bool On)
{
  setSwapInterval(On ? 1 : 0);
}

void TGLForm::setSwapInterval(int interval)
{
  swapInterval = interval;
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

ClientLayout TGLForm::Layout() const
{
  return ComputeClientLayout(width(), height(), devicePixelRatio());
}

void TGLForm::ApplicationEventsIdle(bool& Done)
{
  if (!Running)
    return;
  // Made current every frame: on Wayland this also binds the buffer that the
  // toolkit frames with its window decoration when it presents.
  if (!makeCurrentOnWindow())
    return;
  const ClientLayout layout = Layout();
  const FrameArea area{layout.Width, layout.Height, layout.Strip, 0};
  const FrameColors colors{BakPanel->Color(), Col1Panel->Color(), Col2Panel->Color()};
  // Every frame is drawn and presented whole, panels included: what the
  // window system shows of a window after a resize, a change of state or an
  // expose is not known here, and only a whole swap keeps the swap interval.
  Scene.Frame(area, colors, TimerSystem, &panelImage(layout));
  if (keepFrames)
    lastFrame = readFrame(layout);
  context->swapBuffers(this);
  Done = false;
  emit FramePresented();
}

void TGLForm::drawStill()
{
  if (!context || !isExposed() || !makeCurrentOnWindow())
    return;
  const ClientLayout layout = Layout();
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  glViewport(0, 0, layout.Width, layout.Height);
  glClearColor(float(window.redF()), float(window.greenF()), float(window.blueF()), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Scene.DrawPanels({layout.Width, layout.Height, layout.Strip, 0}, panelImage(layout));
  if (keepFrames)
    lastFrame = readFrame(layout);
  context->swapBuffers(this);
}

const PanelImage& TGLForm::panelImage(const ClientLayout& layout)
{
  const std::array<PanelColor, 3> colors = {BakPanel->Color(), Col1Panel->Color(),
                                            Col2Panel->Color()};
  if (panels.Serial != 0 && layout == panelsLayout && colors == panelsColors)
    return panels;
  const QImage strip =
      PaintPanelStrip(layout, bakPanel, col1Panel, col2Panel, formFont, QGuiApplication::palette());
  panels.Width = strip.width();
  panels.Height = strip.height();
  panels.Rgba.resize(std::size_t(strip.sizeInBytes()));
  for (int row = 0; row < strip.height(); ++row)
    std::memcpy(panels.Rgba.data() + std::size_t(row) * std::size_t(strip.width()) * 4,
                strip.constScanLine(row), std::size_t(strip.width()) * 4);
  ++panels.Serial;
  panelsLayout = layout;
  panelsColors = colors;
  return panels;
}

QImage TGLForm::readFrame(const ClientLayout& layout) const
{
  QImage image(layout.Width, layout.Height, QImage::Format_RGBA8888);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, layout.Width, layout.Height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // OpenGL's first row is the bottom one.
  return image.mirrored(false, true);
}

void TGLForm::FormKeyPress(char& Key)
{
  switch (Key) {
  case kEscape:
    close();
    break;
  case '+':
    ++Scene.ModelIndex;
    if (Scene.ModelIndex > 2)
      Scene.ModelIndex = 0;
    break;
  // The step is taken in double and the result stored back to 32 bits.
  case '1':
    Scene.SkyScale1 = float(double(Scene.SkyScale1) - kScaleStep);
    break;
  case '2':
    Scene.SkyScale1 = float(double(Scene.SkyScale1) + kScaleStep);
    break;
  case '3':
    Scene.SkyScale2 = float(double(Scene.SkyScale2) - kScaleStep);
    break;
  case '4':
    Scene.SkyScale2 = float(double(Scene.SkyScale2) + kScaleStep);
    break;
  default:
    break;
  }
}

void TGLForm::FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers)
{
  if (Key == kVkPrior)
    Scene.ViewAngle -= kViewStep;
  else if (Key == kVkNext)
    Scene.ViewAngle += kViewStep;
}

void TGLForm::Col1PanelClick(ColorPanel* Sender)
{
  if (const auto chosen = PickColour(Sender->Color(), Sender->Caption().toStdString()))
    Sender->SetColor(*chosen);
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
      typed = kEscape;
    if (typed != 0)
      FormKeyPress(typed);
  });
}

ColorPanel* TGLForm::panelAt(const QPointF& position) const
{
  const ClientLayout layout = Layout();
  const double x = position.x() * layout.Ratio;
  const double y = position.y() * layout.Ratio;
  // Col2Panel lies over Col1Panel where the form is too narrow for both.
  if (layout.Col2Panel.Contains(x, y))
    return Col2Panel;
  if (layout.Col1Panel.Contains(x, y))
    return Col1Panel;
  if (layout.BakPanel.Contains(x, y))
    return BakPanel;
  return nullptr;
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
  drawUnseen = on;
  updateFrames();
}

void TGLForm::updateFrames()
{
  if (isExposed())
    exposedOnce = true;
  if (Running && (Seen() || (drawUnseen && exposedOnce))) {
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
  if (!Seen() && !drawUnseen) {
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
