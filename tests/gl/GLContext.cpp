/*
 * Gives a gl test its own context and a framebuffer object to draw into, then compares what was
 * drawn with expected colours. SetUp makes the context first and the framebuffer second, and
 * TearDown drops them in the opposite order, since GL names can only be deleted through a current
 * context. The pixel reads and the completeness check go through whichever framebuffer is bound,
 * not through the object they are called on. The image comparisons work on plain byte vectors and
 * share one loop that counts differences and describes the first few.
 */
#include "tests/gl/GLContext.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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
  // Binding a framebuffer leaves the viewport as it was, so it is set to the new size here.
  glViewport(0, 0, width, height);
}

// Leaves framebuffer 0 bound, not the one bound before this object was made, so an outer
// Framebuffer must be bound again before it is drawn to or read.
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
  // Keeps rows tightly packed as the buffer expects: at alignment 8, a row of 3 pixels would take
  // 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

bool InContinuousIntegration()
{
  const char* ci = std::getenv("CI");
  // The null test comes first because a string_view cannot be built from null. The match is exact,
  // so CI=0 and CI=FALSE both count as set.
  return ci != nullptr && std::string_view(ci) != "" && std::string_view(ci) != "false";
}

void GLTest::SetUp()
{
  context = std::make_unique<HeadlessContext>();
  // The macro returns from SetUp on failure or skip, leaving target null, so a derived SetUp must
  // check before it goes on.
  if (!context->Valid())
    GL_TIER_WITHOUT_CONTEXT(context->Failure());
  // The sizes are virtual; asked for here, they reach the derived fixture's overrides, which a
  // base constructor would not.
  target = std::make_unique<Framebuffer>(Width(), Height());
  ASSERT_TRUE(target->Complete());
}

::testing::AssertionResult GLTest::PixelNear(int x, int y, std::array<int, 3> expected,
                                             int tolerance) const
{
  const ::testing::AssertionResult near = Near(target->Pixel(x, y), expected, tolerance);
  if (near)
    return near;
  return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << near.message();
}

namespace {

// The first few differences and their count, found by differs(pixel index).
template <typename Differs, typename Describe>
::testing::AssertionResult imageDifferences(std::size_t pixels, int width, Differs differs,
                                            Describe describe)
{
  std::ostringstream places;
  std::size_t count = 0;
  for (std::size_t at = 0; at < pixels; ++at) {
    if (!differs(at))
      continue;
    // Differences past the fifth are counted but not described. With width 64, index 200 is
    // reported as (8, 3).
    if (++count <= 5)
      places << " (" << int(at % std::size_t(width)) << ", " << int(at / std::size_t(width))
             << "): " << describe(at) << ";";
  }
  if (count == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << count << " of " << pixels << " pixels differ (x, y from the bottom left), among them"
         << places.str();
}

std::string rgba(const std::uint8_t* pixel)
{
  // The casts to int make the channels print as numbers; a std::uint8_t would stream as a
  // character.
  std::ostringstream text;
  text << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ", "
       << int(pixel[3]) << ")";
  return text.str();
}

} // namespace

::testing::AssertionResult GLTest::SameImage(const std::vector<std::uint8_t>& actual,
                                             const std::vector<std::uint8_t>& expected, int width,
                                             int tolerance)
{
  // Must come first: the comparison below indexes both images by the size of actual.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure()
           << "images of " << actual.size() << " and " << expected.size() << " bytes";
  return imageDifferences(
      actual.size() / 4, width,
      [&](std::size_t at) {
        // Alpha is compared here too, unlike in Near.
        for (std::size_t c = 0; c < 4; ++c)
          if (std::abs(int(actual[at * 4 + c]) - int(expected[at * 4 + c])) > tolerance)
            return true;
        return false;
      },
      [&](std::size_t at) {
        return "found " + rgba(&actual[at * 4]) + ", expected " + rgba(&expected[at * 4]);
      });
}

::testing::AssertionResult GLTest::AllNear(const std::vector<std::uint8_t>& pixels, int width,
                                           std::array<int, 3> expected, int tolerance)
{
  // An empty image passes, as no pixel differs.
  return imageDifferences(
      pixels.size() / 4, width,
      [&](std::size_t at) {
        return !Near({pixels[at * 4], pixels[at * 4 + 1], pixels[at * 4 + 2], pixels[at * 4 + 3]},
                     expected, tolerance);
      },
      [&](std::size_t at) {
        std::ostringstream text;
        text << "found " << rgba(&pixels[at * 4]) << ", expected (" << expected[0] << ", "
             << expected[1] << ", " << expected[2] << ")";
        return text.str();
      });
}

void GLTest::RequireExtension(const char* name)
{
  if (!epoxy_has_gl_extension(name))
    GTEST_SKIP() << "the context does not offer " << name;
}

void GLTest::RequireAssemblyPrograms()
{
  // A skip returns only from RequireExtension, so the second extension is still checked after the
  // first is found lacking.
  RequireExtension("GL_ARB_vertex_program");
  RequireExtension("GL_ARB_fragment_program");
}

// Also runs after a SetUp that skipped or failed, when target may be null and its reset does
// nothing.
void GLTest::TearDown()
{
  // The framebuffer goes while its context is still current.
  target.reset();
  context.reset();
}

::testing::AssertionResult GLTest::Near(std::array<std::uint8_t, 4> actual,
                                        std::array<int, 3> expected, int tolerance)
{
  // Alpha is left out, and the tolerance is inclusive: 178 within 2 accepts 176 to 180.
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
