/*
 * Ties an OpenGL context to a window. Create works in a fixed order, device context, pixel format,
 * rendering context, because each step needs the one before. If a step throws, the handles already
 * obtained stay in the members for Release, which the destructor also calls.
 */
#include <epoxy/wgl.h>

#include "hosts/win32/WglContext.h"

#include "core/Errors.h"

namespace {

// The system's last error as the error start-up reports.
[[noreturn]] void failed()
{
  throw EOSError(int(GetLastError()));
}

} // namespace

PIXELFORMATDESCRIPTOR FormPixelFormat()
{
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format; // 40
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.cStencilBits = 0;
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

void WglContext::Create(HWND target)
{
  window = target;
  // Cleared so that a failure that sets no error code is not reported with a stale one.
  SetLastError(0);
  dc = GetDC(window);
  if (dc == nullptr)
    failed();
  const PIXELFORMATDESCRIPTOR format = FormPixelFormat();
  const int chosen = ChoosePixelFormat(dc, &format);
  if (chosen == 0)
    failed();
  // Windows lets a window's pixel format be set only once, so a window that already has the chosen
  // one is left alone.
  if (GetPixelFormat(dc) != chosen && !SetPixelFormat(dc, chosen, &format))
    failed();
  rc = wglCreateLayerContext(dc, 0);
  if (rc == nullptr)
    failed();
  if (!wglMakeCurrent(dc, rc))
    failed();
}

bool WglContext::MakeCurrent() const
{
  if (rc == nullptr)
    return false;
  // Made current once; every frame finds it so, and asking again would cost
  // a call into the driver each frame.
  if (wglGetCurrentContext() == rc && wglGetCurrentDC() == dc)
    return true;
  return wglMakeCurrent(dc, rc) != FALSE;
}

void WglContext::SwapBuffers() const
{
  ::SwapBuffers(dc);
}

void WglContext::Release()
{
  if (rc != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    rc = nullptr;
  }
  if (dc != nullptr) {
    // Needs the window as well, so window is cleared last.
    ReleaseDC(window, dc);
    dc = nullptr;
  }
  window = nullptr;
}

bool SetWglSwapInterval(HDC dc, int interval)
{
  // Epoxy aborts on a call to a function the driver lacks, so the extension is checked first.
  if (dc == nullptr || !epoxy_has_wgl_extension(dc, "WGL_EXT_swap_control"))
    return false;
  wglSwapIntervalEXT(interval);
  return true;
}
