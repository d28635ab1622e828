#include "tests/gl/GLContext.h"

#include <cstdlib>
#include <memory>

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

void GLTest::RequireExtension(const char* name)
{
  if (!epoxy_has_gl_extension(name))
    GTEST_SKIP() << "the context does not offer " << name;
}

void GLTest::RequireAssemblyPrograms()
{
  RequireExtension("GL_ARB_vertex_program");
  RequireExtension("GL_ARB_fragment_program");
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
