#pragma once
// The main form on Linux: one OpenGL window over the whole client area, the
// host of the demo's rules (app/Demo.h). It makes the window and the
// context, runs the frames on the toolkit's event loop while the rules want
// them, turns the toolkit's keys and clicks into the handlers' calls, and
// gives the rules what only Qt can: presenting, the panels painted in the
// form's font, the dialogs.
#include "app/Demo.h"
#include "app/Host.h"
#include "frame/ClientLayout.h"
#include "frame/FormDescription.h"
#include "frame/Renderer.h"
#include "frame/TimerUnit.h"
#include "hosts/qt/ToolkitWarmUp.h"

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class CoverWatch;

class TGLForm : public QWindow, public Host {
  Q_OBJECT
public:
  // Runs FormCreate; a failure is reported and leaves the form idle.
  // swapInterval is what frames are presented with once start-up has
  // switched vertical sync off. The window is made with its client at
  // clientSize (logical pixels), centred on the screen.
  explicit TGLForm(TTimerSystem& timerSystem, int swapInterval = 0,
                   QSize clientSize = {FormDescription::kClientWidth,
                                       FormDescription::kClientHeight});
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
  // Places the form in the middle of the primary screen's free area; a form
  // as large as that area fills it exactly.
  void CentreOnScreen();
  // The image can be seen: the window is exposed and the window system does
  // not report it covered by others.
  bool Seen() const { return isExposed() && !covered; }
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

private:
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
  ColorPanel* panelAt(const QPointF& position);
  // Every entry from the toolkit into our code goes through here, so that no
  // exception crosses a Qt frame.
  template <typename Action> void guarded(Action&& action);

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
};
