#pragma once
// The main form: start-up and shutdown, the frame loop, the heads-up text and
// the input handlers. It owns the shared rendering state.
#include "geometry/SkyboxUnit.h"
#include "geometry/glPrimitives.h"
#include "shell/TimerUnit.h"
#include "textures/glFont.h"

#include "shell/ColourPanel.h"

#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class TGLWindow;

class TGLForm : public QWidget {
  Q_OBJECT
public:
  // Panel start colours, as Windows colour values 0x00BBGGRR.
  static constexpr std::uint32_t kColour1Start = 14869218;    // 226, 226, 226
  static constexpr std::uint32_t kColour2Start = 14811135;    // 255, 255, 225
  static constexpr std::uint32_t kBackgroundStart = 11436134; // 102, 128, 174
  static constexpr int kClientWidth = 800;
  static constexpr int kClientHeight = 680;
  static constexpr int kPanel1Height = 39;
  static constexpr int kBakPanelHeight = 41;
  static constexpr int kColourPanelWidth = 400;

  // Runs FormCreate; a failure is reported and leaves the form idle.
  explicit TGLForm(TTimerSystem& timerSystem, QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TGLForm() override;

  void FormCreate();
  void FormDestroy();
  void ApplicationEventsIdle(bool& Done);
  void DrawClouds();
  void DrawHud();
  void FormKeyPress(char& Key);
  void FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift);
  void Col1PanelClick(TColourPanel* Sender);
  void SetVSync(bool On);

  // Shared state read by the frame and written by start-up and the keys.
  bool Running = false;
  float ViewAngle = 45;
  std::uint16_t ModelIndex = 0;
  float SkyScale1 = 2.1f;
  float SkyScale2 = -2.96f;
  double CloudTime = 0;
  std::uint32_t VertexProgram = 0;
  std::uint32_t FragmentProgram = 0;
  std::array<std::uint32_t, 8> NoiseTextures{};
  std::unique_ptr<TSkyBox> SkyBox;
  std::unique_ptr<TglPrimitive> Model1;
  std::unique_ptr<TglPrimitive> Model2;
  std::unique_ptr<TTexFont> TexFont;

  TColourPanel* const Col1Panel = &col1Panel;
  TColourPanel* const Col2Panel = &col2Panel;
  TColourPanel* const BakPanel = &bakPanel;
  QFrame* const Panel1 = &panel1;
  TGLWindow* GLWindow() const { return glWindow; }
  QWidget* GLArea() const { return glArea; }
  QOpenGLContext* RC() const { return context.get(); }
  TTimerSystem& TimerSystem;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void onIdle();
  void startFrames();
  void layoutPanels();
  // Every entry from the toolkit into our code goes through here, so that no
  // exception crosses a Qt frame.
  template <typename Action> void guarded(Action&& action);

  // Child widgets, in the order they are made; Panel1 holds the two colour
  // panels, so it comes before them.
  TColourPanel bakPanel;
  QFrame panel1;
  TColourPanel col1Panel;
  TColourPanel col2Panel;
  TGLWindow* glWindow = nullptr; // owned by glArea
  QWidget* glArea = nullptr;     // owned by the form, as the toolkit's container
  std::unique_ptr<QOpenGLContext> context;
  // A surface for the context when the GL window is already gone (shutdown).
  std::unique_ptr<QOffscreenSurface> spareSurface;
  // SkyBox->Draw() recorded at start-up; 0 when the driver gave no list.
  std::uint32_t skyBoxList = 0;
  QTimer idleTimer;
};
