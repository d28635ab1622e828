#include "shell/SwapControl.h"

// Kept apart from the Qt code: the X11 headers define macros (None, KeyPress,
// Bool) that clash with Qt's names.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

void SetCurrentSwapInterval(int interval)
{
  if (EGLContext eglContext = eglGetCurrentContext(); eglContext != EGL_NO_CONTEXT) {
    eglSwapInterval(eglGetCurrentDisplay(), interval);
    return;
  }
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr)
    return;
  const int screen = DefaultScreen(display);
  if (epoxy_has_glx_extension(display, screen, "GLX_EXT_swap_control"))
    glXSwapIntervalEXT(display, glXGetCurrentDrawable(), interval);
  else if (epoxy_has_glx_extension(display, screen, "GLX_MESA_swap_control"))
    glXSwapIntervalMESA(unsigned(interval));
}
