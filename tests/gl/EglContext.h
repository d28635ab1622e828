#pragma once
// A headless OpenGL compatibility context on Mesa's surfaceless EGL platform,
// current on the calling thread while the object lives: for the gl test tier
// and the benchmarks, which need the driver but no window.
#include <epoxy/egl.h>

#include <string>

class EglContext {
public:
  EglContext();
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool Valid() const { return context != EGL_NO_CONTEXT; }
  const std::string& Failure() const { return failure; }

private:
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  std::string failure;
};
