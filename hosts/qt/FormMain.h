#pragma once
// The main form on Linux, the host of the demo's rules (app/Demo.h). It makes
// the window and the context, runs the frames on the toolkit's event loop
// while the rules want them, turns the toolkit's keys and clicks into the
// handlers' calls, and gives the rules what only Qt can: presenting, the
// panels painted in the form's font, the dialogs.
//
// Where the window system draws the title bar (X11, KWin, sway), the form is
// one OpenGL window over the whole client. Where it draws none (weston,
// mutter), the form is frameless and draws its own (hosts/qt/TitleBar.h):
// the form is then a raster window that paints the title bar, the outline
// and the panels' strip, only when they change, and the image is a child
// OpenGL window over the client's rows above the strip (a subsurface of its
// own, which the compositor takes from the renderer as the bare loop's).
#include "app/Demo.h"
#include "app/Host.h"
#include "frame/ClientLayout.h"
#include "frame/FormDescription.h"
#include "frame/Renderer.h"
#include "frame/TimerUnit.h"
#include "frame/TitleBarLayout.h"
#include "hosts/qt/TitleBar.h"
#include "hosts/qt/ToolkitWarmUp.h"
#include "hosts/qt/WindowSystem.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QBackingStore;
class QOffscreenSurface;
class QOpenGLContext;
class CoverWatch;
class FormImage;

class TGLForm : public QWindow, public Host {
  Q_OBJECT
public:
  // Runs FormCreate; a failure is reported and leaves the form idle.
  // swapInterval is what frames are presented with once start-up has
  // switched vertical sync off. The window is made with its client at
  // clientSize (logical pixels), centred on the screen; titleBar says who
  // draws its title bar (WindowSystem.h).
  explicit TGLForm(TTimerSystem& timerSystem, int swapInterval = 0,
                   QSize clientSize = {FormDescription::kClientWidth,
                                       FormDescription::kClientHeight},
                   TitleBar titleBar = TitleBar::WindowSystem);
  // Runs FormDestroy.
  ~TGLForm() override;

  void FormCreate();
  void FormDestroy();
  void ApplicationEventsIdle(bool& Done);
  void FormKeyPress(char& Key);
  void FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift);
  // One handler for all three panels: the one clicked is the sender.
  void Col1PanelClick(ColorPanel* Sender);
  void SetVSync(bool On);

  // The demo's rules, and under the names the form has always had, what
  // they hold: start-up complete, what is drawn, the timer, the panels.
  Demo Rules;
  bool& Running;
  Renderer& Scene;
  TTimerSystem& TimerSystem;
  ColorPanel* const Col1Panel;
  ColorPanel* const Col2Panel;
  ColorPanel* const BakPanel;

  QOpenGLContext* RC() const { return context.get(); }
  // The client area as it is now, in device pixels.
  ClientLayout Layout() const { return Rules.Layout(); }
  // The client's size in logical pixels: the window's, less our own title
  // bar and outline where the form draws them.
  QSize ClientSize() const;
  // Where the form draws its own title bar: the window's parts as they lie
  // now, and the window the image is drawn into (the form itself otherwise).
  bool OwnTitleBar() const { return image != nullptr; }
  TitleBarLayout Frame() const;
  QWindow& Drawable();
  const QWindow& Drawable() const;
  // Places the form in the middle of the primary screen's free area; a form
  // as large as that area fills it exactly.
  void CentreOnScreen();
  // The image can be seen: the window is exposed and the window system does
  // not report it covered by others.
  bool Seen() const { return Drawable().isExposed() && !covered; }
  bool FramesRunning() const { return idleTimer.isActive(); }
  // With DrawUnseen on, frames run while the image cannot be seen too (a
  // run with a length ends on time, shown or hidden); otherwise they rest.
  void DrawUnseen(bool on);
  // The swap interval last asked for; SwapControlled says whether the
  // driver offered a way to set it (where it does not, frames are presented
  // as it does by default).
  int SwapInterval() const { return Rules.SwapInterval(); }

  // With KeepFrames on, every frame's image is read back before it is
  // presented (the whole client, panels included, top row first).
  void KeepFrames(bool on) { Rules.KeepFrames(on); }
  QImage LastFrame() const;

  // What the form gives the rules.
  ClientArea Client() const override;
  Showing Shown() const override;
  bool MakeCurrent() override;
  void Present() override;
  void SetSwapInterval(int interval) override;
  bool SwapControlled() const override { return swapControlled; }
  void PaintPanels(const ClientLayout& layout, const ColorPanel& bakPanel,
                   const ColorPanel& col1Panel, const ColorPanel& col2Panel,
                   PanelImage& into) override;
  bool PanelsApart() const override { return OwnTitleBar(); }
  void ShowMessageBox(const std::string& text, const std::string& caption,
                      MessageIcon icon) override;
  std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title) override;
  void Close() override;
  void Quit() override;
  void After(int milliseconds, std::function<void()> action) override;

signals:
  // A frame of the frame loop has been handed over to be presented.
  void FramePresented();

protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  friend class FormImage;
  void onIdle();
  // Starts the frames when the rules want them, and stops them otherwise;
  // without frames the process sleeps.
  void updateFrames();
  void setCovered(bool value);
  // Without frames the panels are still shown, over the window colour.
  void drawStill();
  // Current on the window's surface or, once the toolkit has destroyed it
  // (shutdown), on a surface of its own.
  bool makeAnyCurrent();
  // The panel under a point of the window, or nullptr.
  ColorPanel* panelAt(const QPointF& position);

  // The panels' strip as the form shows it, painted again only when the
  // layout, a colour or the palette changed; whether it was.
  bool paintStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                  const ColorPanel& col1Panel, const ColorPanel& col2Panel);

  // Under our own title bar.
  // The title bar, the outline and the strip into the form's own surface.
  void paintFrame();
  // The image's window over the client's rows above the strip.
  void placeImage();
  void imageExposed();
  // What a press, a release or a move over the window (or over the image,
  // mapped into the window) does; over is the window under the pointer,
  // whose cursor shows what a press would do.
  void pointerPressed(QMouseEvent* event, const QPointF& at);
  void pointerMoved(QWindow& over, const QPointF& at);
  WindowHit hitAt(const QPointF& at) const;
  void toggleMaximised();
  // The image's subsurface may lose its frame callback for good (seen under
  // mutter at 3840 x 2160): the toolkit then waits for it for ever and keeps
  // the image unexposed. A commit of the form's own surface asks the
  // compositor for a frame callback of its own; if the form is still
  // exposed a while later, the compositor shows it, and the image is hidden
  // and shown again, which gives it a new subsurface. A hidden or minimised
  // window gets no callbacks, its form goes unexposed too, and nothing is
  // woken.
  void watchImageExposure();
  void checkImageExposure();
  // The context off the image's surface, before the image is hidden.
  void releaseImage();

  // Made before start-up runs, so that the toolkit's fonts and session bus
  // are made ready meanwhile.
  ToolkitWarmUp toolkitWarmUp;
  QFont formFont;
  std::unique_ptr<QOpenGLContext> context;
  // A surface for the context where the window's own cannot serve
  // (start-up under Wayland, shutdown).
  std::unique_ptr<QOffscreenSurface> spareSurface;
  std::unique_ptr<CoverWatch> coverWatch;
  QTimer idleTimer;
  bool covered = false;
  ColorPanel* pressedPanel = nullptr;
  bool swapControlled = false;

  // Under our own title bar: the image's window and the form's surface.
  std::unique_ptr<FormImage> image;
  std::unique_ptr<QBackingStore> frameStore;
  QImage strip;
  // What the strip shows (before the first painting: what the warm-up
  // thread paints), and whether the palette changed since.
  ClientLayout stripLayout;
  std::array<PanelColor, 3> stripColours{};
  bool stripStale = false;
  TitleBarLook look;
  QTimer exposureCheck;
};
