#include "tests/gl/GLContext.h"

#include <cstdlib>
#include <memory>

EglContext::EglContext()
{
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    failure = "EGL_MESA_platform_surfaceless is not offered";
    return;
  }
  display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    failure = "no surfaceless EGL display";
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
    context = EGL_NO_CONTEXT;
    failure = "eglMakeCurrent failed";
  }
}

EglContext::~EglContext()
{
  if (display == EGL_NO_DISPLAY)
    return;
  if (context != EGL_NO_CONTEXT) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }
  eglTerminate(display);
}

Framebuffer::Framebuffer(int w, int h) : width(w), height(h)
{
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, width, height);
}

Framebuffer::~Framebuffer()
{
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &framebuffer);
}

bool Framebuffer::Complete() const
{
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::array<std::uint8_t, 4> Framebuffer::Pixel(int x, int y) const
{
  std::array<std::uint8_t, 4> pixel{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

std::vector<std::uint8_t> Framebuffer::Pixels() const
{
  std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void GLTest::SetUp()
{
  context = std::make_unique<EglContext>();
  if (!context->Valid())
    GTEST_SKIP() << "no OpenGL context: " << context->Failure();
  target = std::make_unique<Framebuffer>(Width(), Height());
  ASSERT_TRUE(target->Complete());
}

void GLTest::TearDown()
{
  // The framebuffer goes while its context is still current.
  target.reset();
  context.reset();
}

::testing::AssertionResult GLTest::Near(std::array<std::uint8_t, 4> actual,
                                        std::array<int, 3> expected, int tolerance)
{
  for (int c = 0; c < 3; ++c) {
    if (std::abs(int(actual[c]) - expected[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
             << ") is not within " << tolerance << " of (" << expected[0] << ", " << expected[1]
             << ", " << expected[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}
