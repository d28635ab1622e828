/*
 * Sets up a desktop OpenGL context through EGL without any window or surface and makes it current
 * on the calling thread. The constructor stops at the first step that fails and leaves the reason
 * in failure; display and context then tell the destructor what to undo.
 */
#include "bench/EglContext.h"

EglContext::EglContext()
{
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    failure = "EGL_MESA_platform_surfaceless is not offered";
    return;
  }
  display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    failure = "no surfaceless EGL display";
    // Reset so that the destructor does not terminate a display that never initialized.
    display = EGL_NO_DISPLAY;
    return;
  }
  // Must precede eglCreateContext, since EGL's default API is OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    failure = "desktop OpenGL is not offered through EGL";
    return;
  }
  // Surfaceless offers pbuffer configurations only.
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call can succeed with no match, so count is checked too.
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
    failure = "no EGL configuration for desktop OpenGL";
    return;
  }
  // No version asked for: Mesa's compatibility profile, ARB programs included.
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    failure = "eglCreateContext failed";
    return;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
    failure = "eglMakeCurrent failed";
  }
}

EglContext::~EglContext()
{
  if (display == EGL_NO_DISPLAY)
    return;
  if (context != EGL_NO_CONTEXT) {
    // Released first, because EGL defers destroying a context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }
  eglTerminate(display);
}
