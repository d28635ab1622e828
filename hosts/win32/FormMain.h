#pragma once
// The main form on Windows: a window of the class "TGLForm" whose whole
// client is drawn with OpenGL, the host of the demo's rules (app/Demo.h). It
// makes the window and the WGL context, runs the frames from the message
// loop's idle moments while the rules want them, turns the window's
// messages into the handlers' calls, and gives the rules what only the
// system can: presenting, the panels painted with GDI in the form's font,
// MessageBoxW and ChooseColorW.
#include "app/Demo.h"
#include "app/Host.h"
#include "frame/ClientLayout.h"
#include "frame/FormDescription.h"
#include "frame/TimerUnit.h"
#include "hosts/win32/Dialogs.h"
#include "hosts/win32/WglContext.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

class TGLForm : public Host {
public:
  // Runs FormCreate; a failure is reported and leaves the form idle.
  // swapInterval is what frames are presented with once start-up has
  // switched vertical sync off. The window is made with its client at
  // clientSize (logical pixels), centred on the primary monitor's work area
  // and kept within it; it is not shown yet.
  explicit TGLForm(TTimerSystem& timerSystem, int swapInterval = 0,
                   ClientSize clientSize = {FormDescription::kClientWidth,
                                            FormDescription::kClientHeight});
  // Runs FormDestroy.
  ~TGLForm() override;
  TGLForm(const TGLForm&) = delete;
  TGLForm& operator=(const TGLForm&) = delete;

  void FormCreate();
  void FormDestroy();
  void ApplicationEventsIdle(bool& Done);
  void FormKeyPress(char& Key);
  void FormKeyDown(std::uint16_t& Key);
  // One handler for all three panels: the one clicked is the sender.
  void Col1PanelClick(ColorPanel* Sender);
  void SetVSync(bool On);

  // The demo's rules, and under the names the form has always had, what
  // they hold.
  Demo Rules;
  bool& Running;
  Renderer& Scene;
  TTimerSystem& TimerSystem;
  ColorPanel* const Col1Panel;
  ColorPanel* const Col2Panel;
  ColorPanel* const BakPanel;

  HWND Handle() const { return window; }
  HDC DC() const { return context.DC(); }
  HGLRC RC() const { return context.RC(); }

  // Shows the form, full screen or not.
  void Show(bool fullScreen);
  // Full screen over its monitor, and back to where it was.
  void ToggleFullScreen();
  bool FullScreen() const { return fullScreen; }

  // The message loop: messages first, then, when the queue is empty, a frame
  // while the rules want frames, else a rest until the next message. Ends
  // with the status the loop was ended with.
  int Run();

  // With DrawUnseen on, frames run while the image cannot be seen too.
  void DrawUnseen(bool on) { Rules.DrawUnseen(on); }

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

  // A frame was presented by the frame loop (the benchmarks count them).
  std::function<void()> FramePresented;
  // A request from outside to end the program (Ctrl-C, Ctrl-Break in its
  // console) is served on the form's thread: WakeForEndRequest, from any
  // thread, has EndRequested called there, within any dialog's loop too (a
  // window already gone takes nothing).
  std::function<void()> EndRequested;
  static void WakeForEndRequest(HWND window);

private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void makeWindow();
  // One idle moment: a frame if the rules want one; false when none was drawn.
  bool idle();
  // Without frames the panels are still shown, over the window colour.
  void drawStill();
  ColorPanel* panelAt(LPARAM position);
  void dpiChanged(UINT dpi, const RECT& suggested);

  ClientSize designClient;
  HWND window = nullptr;
  WglContext context;
  ColourDialog colourDialog;
  UINT dpi = 96;
  bool swapControlled = false;
  bool closing = false;
  bool inModalLoop = false;
  bool fullScreen = false;
  // Where the form was before it went full screen.
  WINDOWPLACEMENT placement{};
  LONG_PTR windowedStyle = 0;
  ColorPanel* pressedPanel = nullptr;
  UINT_PTR nextTimer = 1;
  std::map<UINT_PTR, std::function<void()>> timers;
};
