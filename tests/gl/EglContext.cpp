/*
 * Builds the context in steps, each depending on the one before: extension, display, API, config,
 * context, making it current. The first step that fails stores its reason in failure and returns,
 * leaving the destructor to undo what display and context still record.
 */
#include "tests/gl/HeadlessContext.h"

EglContext::EglContext()
{
  // Queried without a display because a platform extension is a client extension, needed before
  // any display exists.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    failure = "EGL_MESA_platform_surfaceless is not offered";
    return;
  }
  display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    failure = "no surfaceless EGL display";
    // The destructor terminates whatever display is set, so one that never initialised is
    // forgotten here.
    display = EGL_NO_DISPLAY;
    return;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    failure = "desktop OpenGL is not offered through EGL";
    return;
  }
  // The surfaceless platform offers pbuffer configs only; the default asks for
  // window surfaces and finds none.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
    failure = "no EGL config for desktop OpenGL";
    return;
  }
  // No version asked for: Mesa then gives its compatibility profile, which
  // keeps the ARB assembly programs.
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    failure = "eglCreateContext failed";
    return;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    // Valid() looks at context alone, so a context that could not be made current must not stay
    // recorded.
    context = EGL_NO_CONTEXT;
    failure = "eglMakeCurrent failed";
  }
}

EglContext::~EglContext()
{
  if (display == EGL_NO_DISPLAY)
    return;
  if (context != EGL_NO_CONTEXT) {
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }
  eglTerminate(display);
}

void ReleaseCurrentContext()
{
  eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
