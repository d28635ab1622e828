#include <epoxy/gl.h>

#include "hosts/win32/FormMain.h"

#include "app/Application.h"
#include "core/Errors.h"
#include "hosts/win32/Dpi.h"
#include "hosts/win32/PanelStrip.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

constexpr const wchar_t* kClassName = L"TGLForm";
// The title bar's text begins with a blank; the application's title, which
// captions the error boxes, does not.
constexpr const wchar_t* kTitle = L" Nubivent Demo";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW; // a resizable border
constexpr DWORD kExtendedStyle = 0;
// The icon's number in the program's resources (nubivent.rc).
constexpr int kIconResource = 1;

// The bit of a key message's lParam that says the key was down already.
constexpr LPARAM kRepeatedKey = LPARAM(1) << 30;
// Posted from the console's own thread when a request to end has come.
constexpr UINT kEndRequestedMessage = WM_APP + 1;

constexpr WPARAM kDialogCancelAttempts = 50;

// Cancels every dialog of this thread that is shown; whether there was one.
bool cancelOpenDialogs()
{
  bool found = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM foundAny) -> BOOL {
        wchar_t className[16] = {};
        GetClassNameW(candidate, className, 16);
        if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(candidate)) {
          PostMessageW(candidate, WM_COMMAND, IDCANCEL, 0);
          *reinterpret_cast<bool*>(foundAny) = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void registerClass(HINSTANCE instance, WNDPROC procedure)
{
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A device context of its own, which the rendering context keeps for the
    // window's whole life.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: every frame covers the whole client.
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered)
    throw EOSError(int(GetLastError()));
}

int devicePixels(int logical, UINT dpi)
{
  return int(std::lround(double(logical) * dpi / kDesignDpi));
}

} // namespace

TGLForm::TGLForm(TTimerSystem& timerSystem, int presentInterval, ClientSize clientSize)
    : Rules(*this, timerSystem, presentInterval),
      Running(Rules.Running),
      Scene(Rules.Scene),
      TimerSystem(Rules.TimerSystem),
      Col1Panel(&Rules.Col1Panel),
      Col2Panel(&Rules.Col2Panel),
      BakPanel(&Rules.BakPanel),
      designClient(clientSize)
{
  Application().Guarded([this] { FormCreate(); });
}

TGLForm::~TGLForm()
{
  Application().Guarded([this] { FormDestroy(); });
}

void TGLForm::FormCreate()
{
  // The OpenGL entry points resolve lazily through libepoxy, opengl32.dll's
  // and the driver's alike: nothing to load. The window and its device
  // context are made before the form is shown, so the whole of start-up
  // runs first.
  makeWindow();
  context.Create(window);
  Rules.Start();
}

void TGLForm::makeWindow()
{
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  registerClass(instance, windowProcedure);

  // The client at the primary monitor's scale, centred on its work area; a
  // form larger than the work area is cut to it, so that its title bar
  // stays on the screen.
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  dpi = DpiOfMonitor(monitor);
  MONITORINFO information{};
  information.cbSize = sizeof information;
  GetMonitorInfoW(monitor, &information);
  const RECT work = information.rcWork;
  const RECT outer = OuterRect(
      {0, 0, devicePixels(designClient.Width, dpi), devicePixels(designClient.Height, dpi)}, kStyle,
      kExtendedStyle, dpi);
  const int workWidth = work.right - work.left;
  const int workHeight = work.bottom - work.top;
  const int width = std::min(int(outer.right - outer.left), workWidth);
  const int height = std::min(int(outer.bottom - outer.top), workHeight);
  const int left = work.left + (workWidth - width) / 2;
  const int top = work.top + (workHeight - height) / 2;

  SetLastError(0);
  window = CreateWindowExW(kExtendedStyle, kClassName, kTitle, kStyle, left, top, width, height,
                           nullptr, nullptr, instance, this);
  if (window == nullptr)
    throw EOSError(int(GetLastError()));
  // The window's own monitor may differ from the one asked for.
  dpi = DpiOfWindow(window);
}

void TGLForm::FormDestroy()
{
  for (const auto& [id, action] : timers)
    KillTimer(window, id);
  timers.clear();
  // The font's display lists and every other GL object go while the context
  // is current.
  Rules.Stop(context.MakeCurrent());
  context.Release();
  if (window != nullptr) {
    DestroyWindow(window);
    window = nullptr;
  }
}

void TGLForm::Show(bool full)
{
  if (window == nullptr)
    return;
  if (full)
    ToggleFullScreen();
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetForegroundWindow(window);
}

void TGLForm::ToggleFullScreen()
{
  if (window == nullptr)
    return;
  if (!fullScreen) {
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    windowedStyle = GetWindowLongPtrW(window, GWL_STYLE);
    MONITORINFO information{};
    information.cbSize = sizeof information;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &information);
    const RECT area = information.rcMonitor;
    SetWindowLongPtrW(window, GWL_STYLE,
                      (windowedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullScreen = true;
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, windowedStyle);
    SetWindowPlacement(window, &placement);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullScreen = false;
  }
}

int TGLForm::Run()
{
  MSG message{};
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT)
        return int(message.wParam);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // The queue is empty: the idle moment. Without a frame to draw the
    // process sleeps until the next message.
    if (!idle())
      WaitMessage();
  }
}

bool TGLForm::idle()
{
  if (closing || !Rules.FramesWanted())
    return false;
  bool done = true;
  try {
    ApplicationEventsIdle(done);
  } catch (...) {
    // The box's own message loop draws no frame meanwhile, and the frames
    // rest until the next message.
    Application().HandleException(std::current_exception());
    return false;
  }
  return !done;
}

void TGLForm::ApplicationEventsIdle(bool& Done)
{
  if (!Rules.Frame())
    return;
  Done = false;
  if (FramePresented)
    FramePresented();
}

void TGLForm::drawStill()
{
  if (context.RC() == nullptr || Shown() == Showing::Hidden)
    return;
  Rules.DrawStill(WindowColour());
}

ClientArea TGLForm::Client() const
{
  RECT client{};
  if (window != nullptr)
    GetClientRect(window, &client);
  const double ratio = double(dpi) / kDesignDpi;
  return {{int(std::lround(client.right / ratio)), int(std::lround(client.bottom / ratio))}, ratio};
}

Showing TGLForm::Shown() const
{
  if (window == nullptr || !IsWindowVisible(window) || IsIconic(window))
    return Showing::Hidden;
  // The window's visible region, as the system clips drawing to it: empty
  // when other windows cover it all.
  RECT visible{};
  if (context.DC() != nullptr && GetClipBox(context.DC(), &visible) == NULLREGION)
    return Showing::Covered;
  return Showing::Seen;
}

bool TGLForm::MakeCurrent()
{
  return context.MakeCurrent();
}

void TGLForm::Present()
{
  context.SwapBuffers();
}

void TGLForm::SetVSync(bool On)
{
  Rules.SetVSync(On);
}

void TGLForm::SetSwapInterval(int interval)
{
  swapControlled = SetWglSwapInterval(context.DC(), interval);
}

void TGLForm::PaintPanels(const ClientLayout& layout, const ColorPanel& bakPanel,
                          const ColorPanel& col1Panel, const ColorPanel& col2Panel,
                          PanelImage& into)
{
  PaintPanelStrip(layout, bakPanel, col1Panel, col2Panel, into);
}

void TGLForm::ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  Win32MessageBox(text, caption, icon);
}

std::optional<PanelColor> TGLForm::PickColour(PanelColor initial, const std::string& title)
{
  // While the dialog's own loop runs, the frames go on from its idle moments
  // (WM_ENTERIDLE), so the image behind it does not stand still.
  inModalLoop = true;
  const std::optional<PanelColor> picked = colourDialog.Pick(window, initial, title);
  inModalLoop = false;
  return picked;
}

void TGLForm::Close()
{
  // Shutdown runs once the loop has ended, with the window still there for
  // the context to be made current on; until then it is only hidden.
  closing = true;
  if (window != nullptr)
    ShowWindow(window, SW_HIDE);
  PostQuitMessage(0);
}

void TGLForm::WakeForEndRequest(HWND window)
{
  if (window != nullptr)
    PostMessageW(window, kEndRequestedMessage, 0, 0);
}

void TGLForm::Quit()
{
  PostQuitMessage(0);
}

void TGLForm::After(int milliseconds, std::function<void()> action)
{
  if (window == nullptr)
    return;
  const UINT_PTR id = nextTimer++;
  timers[id] = std::move(action);
  SetTimer(window, id, UINT(std::max(milliseconds, 0)), nullptr);
}

void TGLForm::FormKeyPress(char& Key)
{
  Rules.KeyPress(Key);
}

void TGLForm::FormKeyDown(std::uint16_t& Key)
{
  Rules.KeyDown(Key);
}

void TGLForm::Col1PanelClick(ColorPanel* Sender)
{
  Rules.PanelClick(*Sender);
  // Frames pick the colour up by themselves; a still form shows it now.
  if (!Running && window != nullptr)
    InvalidateRect(window, nullptr, FALSE);
}

ColorPanel* TGLForm::panelAt(LPARAM position)
{
  const double ratio = double(dpi) / kDesignDpi;
  return Rules.PanelAt(GET_X_LPARAM(position) / ratio, GET_Y_LPARAM(position) / ratio);
}

void TGLForm::dpiChanged(UINT newDpi, const RECT& suggested)
{
  dpi = newDpi;
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TGLForm::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TGLForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TGLForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  return form->handle(message, wParam, lParam);
}

LRESULT TGLForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_CHAR:
    // Escape comes as the character 27; "+" from the main keyboard and the
    // keypad alike.
    if (wParam < 128) {
      char key = char(wParam);
      Application().Guarded([&] { FormKeyPress(key); });
    }
    return 0;
  case WM_KEYDOWN:
    // Full screen and back, as desktop programs do it.
    if (wParam == VK_F11) {
      if ((lParam & kRepeatedKey) == 0)
        ToggleFullScreen();
      return 0;
    }
    {
      auto key = std::uint16_t(wParam);
      Application().Guarded([&] { FormKeyDown(key); });
    }
    return 0;
  case WM_LBUTTONDOWN:
    pressedPanel = panelAt(lParam);
    SetCapture(window);
    return 0;
  case WM_LBUTTONUP: {
    // A click, as on the desktop: pressed and released over the same panel.
    ColorPanel* const pressed = std::exchange(pressedPanel, nullptr);
    ReleaseCapture();
    if (pressed != nullptr && panelAt(lParam) == pressed)
      Application().Guarded([&] { Col1PanelClick(pressed); });
    return 0;
  }
  case WM_PAINT: {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    // Frames cover the window by themselves; without them the still image
    // is drawn now.
    if (!Running)
      Application().Guarded([this] { drawStill(); });
    return 0;
  }
  case WM_ERASEBKGND:
    return 1; // the frame covers the whole client
  case WM_SIZE:
    if (!Running && window != nullptr)
      InvalidateRect(window, nullptr, FALSE);
    return 0;
  case WM_DPICHANGED:
    dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
  case WM_ENTERIDLE:
    // A dialog of the form's runs its own loop; its idle moments are the
    // form's too. A message posted after the frame keeps the dialog's loop
    // coming back here while frames are wanted.
    if (inModalLoop && idle())
      PostMessageW(window, WM_NULL, 0, 0);
    return 0;
  case WM_TIMER: {
    const auto found = timers.find(UINT_PTR(wParam));
    if (found == timers.end())
      return 0;
    KillTimer(window, found->first);
    const std::function<void()> action = std::move(found->second);
    timers.erase(found);
    Application().Guarded(action);
    return 0;
  }
  case kEndRequestedMessage:
    // An open dialog (the colour dialog, a message box) runs a loop of its
    // own, which closing the form would not end: it is cancelled first, and
    // the request served once its loop has returned.
    if (wParam < kDialogCancelAttempts && cancelOpenDialogs()) {
      PostMessageW(window, kEndRequestedMessage, wParam + 1, 0);
      return 0;
    }
    if (EndRequested)
      Application().Guarded(EndRequested);
    return 0;
  case WM_CLOSE:
    // The close button, as Escape.
    Close();
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}
