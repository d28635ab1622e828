/*
 * Puts each question to the newest system call first and drops to an older one where that is
 * missing or fails. lookUp fetches the newer calls by name at run time, with null for a missing
 * one. DpiOfWindow falls back on DpiOfMonitor, which ends at kDesignDpi, so both return a value
 * above zero.
 */
#include "hosts/win32/Dpi.h"

namespace {

template <typename Function> Function lookUp(const wchar_t* library, const char* name)
{
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr)
    module = LoadLibraryW(library);
  // The module is not freed again, so function pointers taken from it stay valid.
  if (module == nullptr)
    return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The values of the system's headers, named where they are used.
const auto kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(-4);
const auto kPerMonitorAware = reinterpret_cast<HANDLE>(-3);
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;

} // namespace

void BecomeDpiAware()
{
  // Wine 8 refuses both per-monitor contexts (ERROR_INVALID_PARAMETER) and
  // then shcore's call (E_ACCESSDENIED), and takes the last.
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (const auto setContext = lookUp<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // The second context is tried only after the first fails, so the error read below is the
    // second call's.
    if (setContext(kPerMonitorAwareV2) || setContext(kPerMonitorAware))
      return;
    // Already set, by the manifest: nothing more to ask for.
    if (GetLastError() == ERROR_ACCESS_DENIED)
      return;
  }
  using SetAwareness = HRESULT(WINAPI*)(int);
  if (const auto setAwareness = lookUp<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness"))
    if (SUCCEEDED(setAwareness(kProcessPerMonitorDpiAware)))
      return;
  SetProcessDPIAware();
}

UINT DpiOfMonitor(HMONITOR monitor)
{
  using GetForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (const auto forMonitor = lookUp<GetForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
    // The effective DPI is the same on both axes, so x alone is the answer: 144 at 150 percent.
    UINT x = 0, y = 0;
    if (SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x > 0)
      return x;
  }
  using GetForSystem = UINT(WINAPI*)();
  if (const auto forSystem = lookUp<GetForSystem>(L"user32.dll", "GetDpiForSystem"))
    if (const UINT dpi = forSystem(); dpi > 0)
      return dpi;
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr)
    ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : kDesignDpi;
}

UINT DpiOfWindow(HWND window)
{
  using GetForWindow = UINT(WINAPI*)(HWND);
  if (const auto forWindow = lookUp<GetForWindow>(L"user32.dll", "GetDpiForWindow"))
    if (const UINT dpi = forWindow(window); dpi > 0)
      return dpi;
  // Reached when the call is missing or gives zero; the flag yields the primary monitor for a
  // window that touches none.
  return DpiOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

RECT OuterRect(RECT client, DWORD style, DWORD extendedStyle, UINT dpi)
{
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  RECT outer = client;
  if (const auto adjust = lookUp<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi"))
    if (adjust(&outer, style, FALSE, extendedStyle, dpi))
      return outer;
  // Start again from client, since the failed call may have changed outer. The older call takes no
  // dpi, so its borders may not match the scale asked for.
  outer = client;
  AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
  return outer;
}
