#pragma once
// The rendering context of a window: its device context, the form's pixel
// format set on it, and a WGL context for the main plane, made and released
// in the order start-up and shutdown give. The main form and the benchmarks'
// bare Win32 loop both draw through one.
#include <windows.h>

// The pixel format the form asks for: 32 colour bits, a 24-bit depth buffer,
// no stencil, double buffered, drawn to a window with OpenGL; every field
// not named is zero, and the platform's closest offer is taken as it is.
PIXELFORMATDESCRIPTOR FormPixelFormat();

class WglContext {
public:
  WglContext() = default;
  ~WglContext() { Release(); }
  WglContext(const WglContext&) = delete;
  WglContext& operator=(const WglContext&) = delete;

  // Gets the window's device context, sets the pixel format on it unless it
  // already has it, creates the context and makes it current. A failure
  // raises EOSError with the system's last error.
  void Create(HWND window);
  bool MakeCurrent() const;
  void SwapBuffers() const;
  // No context current, the context deleted, the device context given back;
  // each step skips what was never made.
  void Release();

  HDC DC() const { return dc; }
  HGLRC RC() const { return rc; }

private:
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC rc = nullptr;
};

// The swap interval on the current context's window, where the driver
// offers WGL_EXT_swap_control; false where it does not.
bool SetWglSwapInterval(HDC dc, int interval);
