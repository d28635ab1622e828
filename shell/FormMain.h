#pragma once
// The main form: one OpenGL window over the whole client area. It hosts the
// renderer, which draws the image and, along the bottom, the three colour
// panels; the form handles start-up and shutdown, runs the frames while the
// image can be seen, and turns keys and clicks into settings.
#include "frame/ClientLayout.h"
#include "shell/ColorPanel.h"
#include "frame/Renderer.h"
#include "frame/TimerUnit.h"

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class CoverWatch;

class TGLForm : public QWindow {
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

  // False until start-up is complete; frames run only while it is true.
  bool Running = false;
  // What is drawn, and the settings the keys change.
  Renderer Scene;
  TTimerSystem& TimerSystem;

  ColorPanel* const Col1Panel = &col1Panel;
  ColorPanel* const Col2Panel = &col2Panel;
  ColorPanel* const BakPanel = &bakPanel;

  QOpenGLContext* RC() const { return context.get(); }
  // The client area as it is now, in device pixels.
  ClientLayout Layout() const;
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
  // The swap interval last asked for, and whether the driver offered a way
  // to set it (where it does not, frames are presented as it does by default).
  int SwapInterval() const { return swapInterval; }
  bool SwapControlled() const { return swapControlled; }

  // With KeepFrames on, every frame's image is read back before it is
  // presented (the whole client, panels included, top row first).
  void KeepFrames(bool on) { keepFrames = on; }
  const QImage& LastFrame() const { return lastFrame; }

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
  // Starts the frames when they may run and the image can be seen, and
  // stops them otherwise; without frames the process sleeps.
  void updateFrames();
  void setCovered(bool value);
  void setSwapInterval(int interval);
  // Without frames the panels are still shown, over the window colour.
  void drawStill();
  bool makeCurrent();
  bool makeCurrentOnWindow();
  ColorPanel* panelAt(const QPointF& position) const;
  const PanelImage& panelImage(const ClientLayout& layout);
  QImage readFrame(const ClientLayout& layout) const;
  // Every entry from the toolkit into our code goes through here, so that no
  // exception crosses a Qt frame.
  template <typename Action> void guarded(Action&& action);

  ColorPanel bakPanel;
  ColorPanel col1Panel;
  ColorPanel col2Panel;
  QFont formFont;
  std::unique_ptr<QOpenGLContext> context;
  // A surface for the context once the window's own is gone (shutdown).
  std::unique_ptr<QOffscreenSurface> spareSurface;
  std::unique_ptr<CoverWatch> coverWatch;
  QTimer idleTimer;
  bool covered = false;
  bool drawUnseen = false;
  bool exposedOnce = false;
  ColorPanel* pressedPanel = nullptr;
  const int requestedSwapInterval;
  int swapInterval = 0;
  bool swapControlled = false;

  // The painted strip and what it was painted from.
  PanelImage panels;
  ClientLayout panelsLayout;
  std::array<PanelColor, 3> panelsColors{};

  bool keepFrames = false;
  QImage lastFrame;
};
