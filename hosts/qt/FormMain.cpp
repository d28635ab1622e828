#include <epoxy/gl.h>

#include "hosts/qt/FormMain.h"

#include "app/Application.h"
#include "core/Errors.h"
#include "hosts/linux/SwapControl.h"
#include "hosts/qt/CoverWatch.h"
#include "hosts/qt/Dialogs.h"
#include "hosts/qt/PanelStrip.h"
#include "hosts/qt/SurfaceFormat.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

// The image's window under the form's own title bar: a child window of
// surface type OpenGL, which the toolkit makes a subsurface of the form's on
// Wayland. What the pointer and the keys do over it is the form's.
class FormImage final : public QWindow {
public:
  explicit FormImage(TGLForm& owner) : QWindow(&owner), form(owner)
  {
    setSurfaceType(QWindow::OpenGLSurface);
  }

protected:
  void exposeEvent(QExposeEvent*) override { form.imageExposed(); }
  // The compositor gives the keyboard to either window (weston to the image
  // once it was clicked, mutter to the form).
  void keyPressEvent(QKeyEvent* event) override { form.keyPressEvent(event); }
  void mousePressEvent(QMouseEvent* event) override { form.pointerPressed(event, inForm(*event)); }
  void mouseMoveEvent(QMouseEvent* event) override { form.pointerMoved(*this, inForm(*event)); }

private:
  QPointF inForm(const QMouseEvent& event) const { return event.position() + QPointF(position()); }

  TGLForm& form;
};

namespace {

WindowState stateOf(Qt::WindowStates states)
{
  if (states & Qt::WindowFullScreen)
    return WindowState::FullScreen;
  if (states & Qt::WindowMaximized)
    return WindowState::Maximised;
  return WindowState::Normal;
}

Qt::Edges qtEdges(unsigned edges)
{
  Qt::Edges qt;
  if (edges & WindowEdge::kLeft)
    qt |= Qt::LeftEdge;
  if (edges & WindowEdge::kTop)
    qt |= Qt::TopEdge;
  if (edges & WindowEdge::kRight)
    qt |= Qt::RightEdge;
  if (edges & WindowEdge::kBottom)
    qt |= Qt::BottomEdge;
  return qt;
}

Qt::CursorShape cursorFor(const WindowHit& hit)
{
  using namespace WindowEdge;
  if (hit.Part != WindowPart::Border)
    return Qt::ArrowCursor;
  switch (hit.Edges) {
  case kLeft | kTop:
  case kRight | kBottom:
    return Qt::SizeFDiagCursor;
  case kRight | kTop:
  case kLeft | kBottom:
    return Qt::SizeBDiagCursor;
  case kLeft:
  case kRight:
    return Qt::SizeHorCursor;
  case kTop:
  case kBottom:
    return Qt::SizeVerCursor;
  default:
    return Qt::ArrowCursor;
  }
}

bool isButton(WindowPart part)
{
  return part == WindowPart::Minimise || part == WindowPart::Maximise || part == WindowPart::Close;
}

// How long the image may stay unexposed while the compositor shows the form
// before it is given a new subsurface: longer than the toolkit's frame
// callback timeout (100 ms), after which an unshown form is unexposed too.
constexpr int kImageExposureCheckMs = 250;

// The captions' font. Each thread that paints with it makes its own: the
// toolkit keeps a font's engines in the font itself, for the thread that
// last painted with it.
QFont captionFont()
{
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(FormDescription::kFontPixels);
  return font;
}

} // namespace

TGLForm::TGLForm(TTimerSystem& timerSystem, int presentInterval, QSize clientSize,
                 TitleBar titleBar)
    : Rules(*this, timerSystem, presentInterval),
      Running(Rules.Running),
      Scene(Rules.Scene),
      TimerSystem(Rules.TimerSystem),
      Col1Panel(&Rules.Col1Panel),
      Col2Panel(&Rules.Col2Panel),
      BakPanel(&Rules.BakPanel),
      formFont(captionFont())
{
  // The toolkit applies the format's interval itself on some platforms (on
  // every swap under Wayland), so it must agree with what is asked below.
  QSurfaceFormat surfaceFormat = SurfaceFormat();
  surfaceFormat.setSwapInterval(presentInterval);
  if (titleBar == TitleBar::Own) {
    setSurfaceType(QWindow::RasterSurface);
    setFlag(Qt::FramelessWindowHint);
    image = std::make_unique<FormImage>(*this);
    image->setFormat(surfaceFormat);
    frameStore = std::make_unique<QBackingStore>(this);
    const WindowSize least = MinimumWindowSize();
    setMinimumSize(QSize(least.Width, least.Height));
    exposureCheck.setSingleShot(true);
    exposureCheck.setInterval(kImageExposureCheckMs);
    connect(&exposureCheck, &QTimer::timeout, this, [this] { checkImageExposure(); });
    // The keyboard may go to the form or to the image, and the toolkit tells
    // a top-level window of neither move in an event of its own: the bar is
    // painted again whenever the window as a whole gains or loses it.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
      if (isActive() != look.Active)
        Application().Guarded([this] { paintFrame(); });
    });
  } else {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(surfaceFormat);
  }
  // The title bar's text begins with a blank; the application's title,
  // which captions the error boxes, does not.
  setTitle(QStringLiteral(" Nubivent Demo"));
  // The size is the window's before its native window and drawable are
  // made: a compositor takes the first buffer it is shown for the window's
  // size, and a buffer made at another size would be shown first.
  if (OwnTitleBar()) {
    const WindowSize window = WindowSizeForClient(clientSize.width(), clientSize.height());
    resize(window.Width, window.Height);
  } else {
    resize(clientSize);
  }
  CentreOnScreen();

  idleTimer.setInterval(0);
  connect(&idleTimer, &QTimer::timeout, this, &TGLForm::onIdle);

  Application().Guarded([this] { FormCreate(); });
}

TGLForm::~TGLForm()
{
  idleTimer.stop();
  Application().Guarded([this] { FormDestroy(); });
}

void TGLForm::FormCreate()
{
  // The OpenGL entry points resolve lazily through libepoxy: nothing to load.
  // The window's drawable is made before the form is shown, so the whole of
  // start-up runs first.
  create();
  // The first frame's strip, painted on the warm-up thread meanwhile, from
  // copies of what it shows as it stands now, which the strip's layout and
  // colours then say.
  const ClientLayout layout = Rules.Layout();
  stripLayout = layout;
  stripColours = {Rules.BakPanel.Color(), Rules.Col1Panel.Color(), Rules.Col2Panel.Color()};
  toolkitWarmUp.WindowMade([layout, bak = Rules.BakPanel, col1 = Rules.Col1Panel,
                            col2 = Rules.Col2Panel, palette = QGuiApplication::palette()] {
    return PaintPanelStrip(layout, bak, col1, col2, captionFont(), palette);
  });
  if (handle() == nullptr)
    throw EOSError(0);
  if (image) {
    image->create();
    if (image->handle() == nullptr)
      throw EOSError(0);
  }

  context = std::make_unique<QOpenGLContext>();
  context->setFormat(Drawable().requestedFormat());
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
          : &Drawable();
  if (!context->makeCurrent(startUpSurface))
    throw EOSError(0);
  coverWatch = CoverWatch::Start(*this, [this](bool value) { setCovered(value); });

  Rules.Start();
  updateFrames();
}

void TGLForm::FormDestroy()
{
  idleTimer.stop();
  exposureCheck.stop();
  coverWatch.reset();
  Rules.Stop(context && makeAnyCurrent());

  if (context)
    context->doneCurrent();
  context.reset();
  spareSurface.reset();
  // The image's surface goes before the form's, which it lies on.
  image.reset();
  frameStore.reset();
  destroy();
}

QWindow& TGLForm::Drawable()
{
  return image ? static_cast<QWindow&>(*image) : *this;
}

const QWindow& TGLForm::Drawable() const
{
  return image ? static_cast<const QWindow&>(*image) : *this;
}

TitleBarLayout TGLForm::Frame() const
{
  // The window system's title bar lies outside the window: the client is
  // all of it, as a full-screen window's is.
  return ComputeTitleBarLayout(width(), height(),
                               OwnTitleBar() ? stateOf(windowStates()) : WindowState::FullScreen);
}

QSize TGLForm::ClientSize() const
{
  const PixelRect client = Frame().Client;
  return {client.Width, client.Height};
}

bool TGLForm::MakeCurrent()
{
  // Made current every frame: on Wayland this also binds the buffer that the
  // toolkit frames with its window decoration when it presents.
  if (!context || !context->makeCurrent(&Drawable()))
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
  if (Drawable().handle() != nullptr && context->makeCurrent(&Drawable()))
    return true;
  return spareSurface && spareSurface->isValid() && context->makeCurrent(spareSurface.get());
}

void TGLForm::Present()
{
  context->swapBuffers(&Drawable());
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
  const QSize client = ClientSize();
  return {{client.width(), client.height()}, devicePixelRatio()};
}

Showing TGLForm::Shown() const
{
  if (!Drawable().isExposed())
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
  if (!context || !Drawable().isExposed())
    return;
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  Rules.DrawStill(PanelColor::FromRGB(std::uint8_t(window.red()), std::uint8_t(window.green()),
                                      std::uint8_t(window.blue())));
}

void TGLForm::PaintPanels(const ClientLayout& layout, const ColorPanel& bakPanel,
                          const ColorPanel& col1Panel, const ColorPanel& col2Panel,
                          PanelImage& into)
{
  // Under our own title bar the form shows the strip itself, painted again
  // only now.
  if (paintStrip(layout, bakPanel, col1Panel, col2Panel) && OwnTitleBar())
    requestUpdate();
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

bool TGLForm::paintStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                         const ColorPanel& col1Panel, const ColorPanel& col2Panel)
{
  const std::array<PanelColor, 3> colours = {bakPanel.Color(), col1Panel.Color(),
                                             col2Panel.Color()};
  const bool unchanged = !stripStale && layout == stripLayout && colours == stripColours;
  if (unchanged && !strip.isNull())
    return false;
  // The warm-up thread's strip, the first time, unless the layout, a colour
  // or the palette changed since it was handed over.
  QImage first = toolkitWarmUp.TakePainted();
  if (unchanged && !first.isNull())
    strip = std::move(first);
  else
    strip = PaintPanelStrip(layout, bakPanel, col1Panel, col2Panel, formFont,
                            QGuiApplication::palette());
  stripLayout = layout;
  stripColours = colours;
  stripStale = false;
  return true;
}

void TGLForm::ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  QtMessageBox(text, caption, icon, OwnTitleBar() ? TitleBar::Own : TitleBar::WindowSystem);
}

std::optional<PanelColor> TGLForm::PickColour(PanelColor initial, const std::string& title)
{
  return QtPickColour(initial, title, OwnTitleBar() ? TitleBar::Own : TitleBar::WindowSystem);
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
  switch (event->type()) {
  case QEvent::UpdateRequest:
    if (OwnTitleBar())
      Application().Guarded([this] { paintFrame(); });
    if (!Running)
      Application().Guarded([this] { drawStill(); });
    return true;
  case QEvent::WindowStateChange:
    // Maximised the outline goes; full screen the bar goes too.
    if (OwnTitleBar()) {
      placeImage();
      requestUpdate();
    }
    break;
  case QEvent::ActivationChange:
    if (OwnTitleBar())
      requestUpdate();
    break;
  case QEvent::ApplicationPaletteChange:
  case QEvent::PaletteChange:
    // The desktop turned light or dark.
    stripStale = true;
    if (OwnTitleBar())
      requestUpdate();
    break;
  case QEvent::Leave:
    if (OwnTitleBar() && std::exchange(look.Hovered, WindowPart::None) != WindowPart::None)
      requestUpdate();
    break;
  default:
    break;
  }
  return QWindow::event(event);
}

void TGLForm::exposeEvent(QExposeEvent*)
{
  if (OwnTitleBar()) {
    if (isExposed()) {
      // The toolkit exposes a child window only when it is shown or moved
      // while its parent is exposed already: one shown with the form would
      // never be.
      if (!image->isVisible()) {
        placeImage();
        image->show();
      }
      Application().Guarded([this] { paintFrame(); });
      watchImageExposure();
    }
    // The image reports itself exposed again with the form, without an
    // event of its own.
    updateFrames();
    return;
  }
  updateFrames();
  if (isExposed() && !Running)
    Application().Guarded([this] { drawStill(); });
}

void TGLForm::resizeEvent(QResizeEvent* event)
{
  QWindow::resizeEvent(event);
  if (OwnTitleBar()) {
    placeImage();
    // Painted at once, so that the compositor gets the form at its new size
    // with the configure it asked for it with.
    Application().Guarded([this] { paintFrame(); });
  }
  if (!Running)
    requestUpdate();
}

void TGLForm::hideEvent(QHideEvent* event)
{
  QWindow::hideEvent(event);
  // Shown again from the form's next first expose.
  if (OwnTitleBar()) {
    releaseImage();
    image->hide();
  }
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
  Application().Guarded([&] {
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
  // The rules place the panels in the client, which our own title bar and
  // outline move down and in.
  const PixelRect client = Frame().Client;
  return Rules.PanelAt(position.x() - client.X, position.y() - client.Y);
}

void TGLForm::mousePressEvent(QMouseEvent* event)
{
  pointerPressed(event, event->position());
}

// A click, as on the desktop: pressed and released over the same panel or
// button.
void TGLForm::mouseReleaseEvent(QMouseEvent* event)
{
  const bool left = event->button() == Qt::LeftButton;
  const WindowHit hit = hitAt(event->position());
  if (const WindowPart button = std::exchange(look.Pressed, WindowPart::None);
      button != WindowPart::None) {
    requestUpdate();
    if (!left || hit.Part != button)
      return;
    if (button == WindowPart::Minimise)
      showMinimized();
    else if (button == WindowPart::Maximise)
      toggleMaximised();
    else
      close();
    return;
  }
  ColorPanel* const pressed = std::exchange(pressedPanel, nullptr);
  if (pressed != nullptr && left && hit.Part == WindowPart::Client &&
      panelAt(event->position()) == pressed)
    Application().Guarded([&] { Col1PanelClick(pressed); });
}

void TGLForm::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && hitAt(event->position()).Part == WindowPart::Caption)
    toggleMaximised();
}

void TGLForm::mouseMoveEvent(QMouseEvent* event)
{
  pointerMoved(*this, event->position());
}

WindowHit TGLForm::hitAt(const QPointF& at) const
{
  if (!OwnTitleBar())
    return {WindowPart::Client, 0};
  return HitTestTitleBar(Frame(), at.x(), at.y());
}

void TGLForm::pointerPressed(QMouseEvent* event, const QPointF& at)
{
  pressedPanel = nullptr;
  if (event->button() != Qt::LeftButton)
    return;
  const WindowHit hit = hitAt(at);
  switch (hit.Part) {
  case WindowPart::Border:
    startSystemResize(qtEdges(hit.Edges));
    break;
  case WindowPart::Caption:
    startSystemMove();
    break;
  case WindowPart::Minimise:
  case WindowPart::Maximise:
  case WindowPart::Close:
    look.Pressed = hit.Part;
    requestUpdate();
    break;
  case WindowPart::Client:
    pressedPanel = panelAt(at);
    break;
  case WindowPart::None:
    break;
  }
}

void TGLForm::pointerMoved(QWindow& over, const QPointF& at)
{
  if (!OwnTitleBar())
    return;
  const WindowHit hit = hitAt(at);
  over.setCursor(cursorFor(hit));
  const WindowPart hovered = isButton(hit.Part) ? hit.Part : WindowPart::None;
  if (std::exchange(look.Hovered, hovered) != hovered)
    requestUpdate();
}

void TGLForm::toggleMaximised()
{
  if (windowStates() & Qt::WindowMaximized)
    showNormal();
  else
    showMaximized();
}

void TGLForm::placeImage()
{
  const TitleBarLayout frame = Frame();
  const ClientLayout layout = Layout();
  // The client's rows above the strip, in logical pixels; at a scale that
  // is not whole the last row may fall short of the strip by a device row.
  const int rows = std::max(1, int(std::floor(layout.VisibleHeight() / layout.Ratio)));
  image->setGeometry(frame.Client.X, frame.Client.Y, std::max(frame.Client.Width, 1), rows);
}

void TGLForm::paintFrame()
{
  if (!frameStore || !isExposed())
    return;
  const TitleBarLayout frame = Frame();
  const ClientLayout layout = Layout();
  paintStrip(layout, *BakPanel, *Col1Panel, *Col2Panel);
  const QRect all(QPoint(), size());
  frameStore->resize(size());
  frameStore->beginPaint(all);
  {
    QPainter painter(frameStore->paintDevice());
    const QPalette palette = QGuiApplication::palette();
    const PixelRect& client = frame.Client;
    // Under the image its own clear colour, which shows while a resize has
    // not yet reached the image's surface.
    const PanelColor background = BakPanel->Color();
    painter.fillRect(client.X, client.Y, client.Width, client.Height,
                     QColor(background.Red(), background.Green(), background.Blue()));
    PaintWindowOutline(painter, frame, palette);
    look.Active = isActive();
    PaintTitleBar(painter, frame, title(), palette, look);
    // The strip one to one in device pixels along the client's bottom.
    const double ratio = layout.Ratio;
    const QPoint origin(int(std::lround(client.X * ratio)), int(std::lround(client.Y * ratio)));
    painter.scale(1 / ratio, 1 / ratio);
    painter.setClipRect(QRect(origin, QSize(layout.Width, layout.Height)));
    painter.drawImage(origin + QPoint(0, layout.Height - layout.Strip), strip);
  }
  frameStore->endPaint();
  frameStore->flush(all);
}

void TGLForm::imageExposed()
{
  if (image->isExposed())
    exposureCheck.stop();
  else
    watchImageExposure();
  updateFrames();
  if (image->isExposed() && !Running)
    Application().Guarded([this] { drawStill(); });
}

void TGLForm::watchImageExposure()
{
  if (!Running || !image->isVisible() || image->isExposed() || !isExposed() ||
      exposureCheck.isActive())
    return;
  requestUpdate();
  exposureCheck.start();
}

void TGLForm::checkImageExposure()
{
  // Unshown, the form lost its exposure too; its next expose watches again.
  if (!Running || !image->isVisible() || image->isExposed() || !isExposed())
    return;
  releaseImage();
  image->hide();
  image->show();
}

void TGLForm::releaseImage()
{
  // Hidden, the image's window loses its native surface and the driver's
  // surface on it; one still current would be destroyed later, after the
  // window it was made on.
  if (context && QOpenGLContext::currentContext() == context.get() &&
      context->surface() == image.get())
    context->doneCurrent();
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
