#pragma once
// The demo's rules, the same whichever host runs them: start-up and
// shutdown's own work, what a frame draws and presents, when frames run and
// when they rest, what the keys and the clicks on the colour panels change.
// A host calls these from its handlers (FormCreate, FormDestroy,
// ApplicationEventsIdle, FormKeyPress, FormKeyDown, Col1PanelClick) and
// gives back what only it can, through app/Host.h.
#include "app/Host.h"
#include "core/PanelColor.h"
#include "frame/ClientLayout.h"
#include "frame/FrameImage.h"
#include "frame/Renderer.h"
#include "frame/TimerUnit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// A colour panel of the form: its caption and its colour. It is drawn into
// the form's one drawable, so where it lies comes from the form's layout.
class ColorPanel {
public:
  ColorPanel(std::string text, PanelColor start) : caption(std::move(text)), color(start) {}

  PanelColor Color() const { return color; }
  void SetColor(PanelColor value) { color = value; }
  const std::string& Caption() const { return caption; }

private:
  std::string caption;
  PanelColor color;
};

// The keys as the handlers take them: characters for FormKeyPress, and the
// virtual-key codes of the two that tilt the camera for FormKeyDown.
constexpr char kEscapeKey = 27;
constexpr std::uint16_t kVkPrior = 33; // Page Up
constexpr std::uint16_t kVkNext = 34;  // Page Down

class Demo {
public:
  // swapInterval is what frames are presented with once start-up has
  // switched vertical sync off. While the demo lives, the host's dialogs and
  // its way to end the message loop are the program's.
  Demo(Host& host, TTimerSystem& timerSystem, int swapInterval = 0);
  ~Demo();
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  // Start-up's own work, once the host has made its window and a context
  // current: the renderer's start-up, and without both assembly-program
  // extensions the box that says so and the end of the program; vertical
  // sync off (then the swap interval asked for), the sky mesh, Running.
  void Start();
  // Shutdown's: every OpenGL object goes while the context is current, or
  // is forgotten without a GL call where the host found no context to make
  // current; then the two models.
  void Stop(bool contextCurrent);

  // One frame of the frame loop, drawn whole and presented, the panels
  // included unless the host shows them apart; false when none was (start-up
  // unfinished, no context on the window). Whatever waits for frames (a timed
  // run) hears of it in FramePresented.
  bool Frame();
  // Without frames the panels are still shown, over the window colour.
  void DrawStill(PanelColor windowColour);
  std::function<void()> FramePresented;

  // Whether frames are to run: start-up finished and the image seen, or,
  // with DrawUnseen on (a run with a length, which must end on time), the
  // window shown by the window system at least once. Otherwise they rest,
  // and the process sleeps. The host asks whenever what its window system
  // shows changes.
  bool FramesWanted();
  void DrawUnseen(bool on) { drawUnseen = on; }

  // The keys' rules: Escape closes the form, "+" cycles the model, "1" to
  // "4" step the two scales; Page Up and Page Down tilt the camera.
  void KeyPress(char key);
  void KeyDown(std::uint16_t virtualKey);
  // The panel under a point of the client in logical pixels, or nullptr.
  ColorPanel* PanelAt(double x, double y);
  // A click on a panel: the colour dialog, preselected with its colour and
  // titled with its caption; a colour picked there is the panel's.
  void PanelClick(ColorPanel& panel);
  void SetVSync(bool on);

  // The client as it is now, in device pixels.
  ClientLayout Layout() const;
  // The swap interval last asked for, and whether the window system took it.
  int SwapInterval() const { return swapInterval; }
  bool SwapControlled() const { return host.SwapControlled(); }
  Host& WindowHost() const { return host; }

  // With KeepFrames on, every frame's image is read back before it is
  // presented (the whole client, panels included, top row first, as the
  // window shows it).
  void KeepFrames(bool on) { keepFrames = on; }
  const FrameImage& LastFrame() const { return lastFrame; }

  // False until start-up is complete; frames run only while it is true.
  bool Running = false;
  // What is drawn, and the settings the keys change.
  Renderer Scene;
  TTimerSystem& TimerSystem;
  ColorPanel BakPanel;
  ColorPanel Col1Panel;
  ColorPanel Col2Panel;

private:
  void setSwapInterval(int interval);
  const PanelImage& panelImage(const ClientLayout& layout);
  // Where the image lies in the drawable: the whole client, or (the host
  // showing the strip apart) the rows above the strip.
  static FrameArea drawnArea(const ClientLayout& layout, bool apart);
  // The whole client as the window shows it, read back from the drawable
  // and, where the host shows the strip apart, the strip it was given.
  static FrameImage readBack(const ClientLayout& layout, bool apart, const PanelImage& strip);

  Host& host;
  const int requestedSwapInterval;
  int swapInterval = 0;
  bool drawUnseen = false;
  bool shownOnce = false;
  bool keepFrames = false;
  FrameImage lastFrame;

  // The painted strip and what it was painted from: painted again only when
  // the size, the scale or a colour changes.
  PanelImage panels;
  ClientLayout panelsLayout;
  std::array<PanelColor, 3> panelsColors{};
};
