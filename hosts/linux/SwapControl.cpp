/*
 * Tries EGL first and then the GLX extensions on the calling thread's current context, so a
 * context must be current before the call.
 */
#include "hosts/linux/SwapControl.h"

// Kept apart from the Qt code: the X11 headers define macros (None, KeyPress,
// Bool) that clash with Qt's names.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

SwapControl SetCurrentSwapInterval(int interval)
{
  // A current EGL context settles the matter: if EGL refuses the interval, GLX is not tried.
  if (EGLContext eglContext = eglGetCurrentContext(); eglContext != EGL_NO_CONTEXT)
    return eglSwapInterval(eglGetCurrentDisplay(), interval) == EGL_TRUE ? SwapControl::Egl
                                                                         : SwapControl::Unavailable;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr)
    return SwapControl::Unavailable;
  const int screen = DefaultScreen(display);
  if (epoxy_has_glx_extension(display, screen, "GLX_EXT_swap_control")) {
    // This call returns no status, so GlxExt means the interval was requested, not confirmed.
    glXSwapIntervalEXT(display, glXGetCurrentDrawable(), interval);
    return SwapControl::GlxExt;
  }
  if (epoxy_has_glx_extension(display, screen, "GLX_MESA_swap_control"))
    return glXSwapIntervalMESA(unsigned(interval)) == 0 ? SwapControl::GlxMesa
                                                        : SwapControl::Unavailable;
  return SwapControl::Unavailable;
}
