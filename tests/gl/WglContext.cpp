/*
 * Creates a hidden window, takes its device context, sets a pixel format and makes a WGL context
 * current on it. Each handle is stored in its member as soon as it is usable, so after a failure
 * at any step the destructor releases just what was obtained, context first and window last.
 */
#include <epoxy/wgl.h>

#include "tests/gl/HeadlessContext.h"

namespace {

constexpr const wchar_t* kClassName = L"NubiventTestContext";

bool registerClass()
{
  // A class name can be registered only once per module, so the static runs this for the first
  // context and later ones reuse the result.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    // A device context of its own, as the form's window has.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

std::string lastError(const char* call)
{
  return std::string(call) + " failed, error " + std::to_string(GetLastError());
}

} // namespace

HiddenWindowContext::HiddenWindowContext()
{
  if (!registerClass()) {
    failure = lastError("RegisterClassW");
    return;
  }
  HWND hiddenWindow = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hiddenWindow == nullptr) {
    failure = lastError("CreateWindowExW");
    return;
  }
  window = hiddenWindow;
  HDC deviceContext = GetDC(hiddenWindow);
  dc = deviceContext;
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(deviceContext, &format);
  // The format has to be set before wglCreateContext, which takes the pixel format of the device
  // context.
  if (chosen == 0 || !SetPixelFormat(deviceContext, chosen, &format)) {
    failure = lastError("ChoosePixelFormat or SetPixelFormat");
    return;
  }
  HGLRC rc = wglCreateContext(deviceContext);
  if (rc == nullptr) {
    failure = lastError("wglCreateContext");
    return;
  }
  if (!wglMakeCurrent(deviceContext, rc)) {
    // The error is read before wglDeleteContext, which could overwrite it.
    failure = lastError("wglMakeCurrent");
    wglDeleteContext(rc);
    return;
  }
  // Stored only once current, so Valid() also means that wglMakeCurrent succeeded.
  context = rc;
}

HiddenWindowContext::~HiddenWindowContext()
{
  if (context != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context));
  }
  if (dc != nullptr)
    ReleaseDC(static_cast<HWND>(window), static_cast<HDC>(dc));
  // Windows lets only the thread that created a window destroy it, so the object must end on the
  // thread that made it.
  if (window != nullptr)
    DestroyWindow(static_cast<HWND>(window));
}

void ReleaseCurrentContext()
{
  wglMakeCurrent(nullptr, nullptr);
}
