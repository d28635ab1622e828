/*
 * Checks how CreateTexture turns its arguments into GL state: the height decides between a
 * mipmapped 2D texture, a 1D texture with fixed filters and, at zero, a bare name. Each test calls
 * the fixture's Create, which records the name, and then asks GL for bindings, enabled targets,
 * level sizes, parameters or pixels. Where enabled targets are checked, the opposite state is set
 * first, so that a call which changed nothing would fail. TearDown reports any GL error left
 * behind and frees the recorded names.
 */
#include "tests/gl/GLContext.h"
#include "tests/gl/textures/TextureGL.h"

#include "tests/fixtures/ImageFixtures.h"
#include "textures/Textures.h"

using namespace texturegl;

namespace {

class CreateTextureTest : public GLTest {
protected:
  void TearDown() override
  {
    // GoogleTest runs TearDown even when SetUp skipped or failed, so there may be no context to
    // call GL on. The error is read before the deletion, so it belongs to the test body.
    if (context && context->Valid()) {
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      glDeleteTextures(GLsizei(made.size()), made.data());
    }
    GLTest::TearDown();
  }

  GLuint Create(std::uint16_t width, std::uint16_t height, std::uint32_t format,
                const std::vector<std::uint8_t>& data, GLenum magFilter, GLenum minFilter,
                bool compress)
  {
    // Only the pointer is passed on, without a length: data must cover height rows, each padded to
    // the unpack alignment.
    const GLuint name =
        CreateTexture(width, height, format, data.data(), magFilter, minFilter, compress);
    made.push_back(name);
    return name;
  }

  // Names stay here until TearDown, including those never bound, which glGenTextures has still
  // reserved.
  std::vector<GLuint> made;
};

} // namespace

TEST_F(CreateTextureTest, BuildsA2DTextureWithMipmapsAndTheCallersFilters)
{
  struct Case {
    const char* name;
    std::uint32_t format;
    bool compress;
    GLint internalFormat; // 0: any compressed format the driver picks
    GLenum magFilter, minFilter;
  };
  // GL_BGR shows that a format other than GL_RGBA ends up without alpha.
  const Case cases[] = {
      {"RGBA", GL_RGBA, false, GL_RGBA8, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
      {"RGB", GL_RGB, false, GL_RGB8, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
      {"another format is RGB", GL_BGR, false, GL_RGB8, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
      {"compressed RGBA", GL_RGBA, true, 0, GL_NEAREST, GL_LINEAR},
      {"compressed RGB", GL_RGB, true, 0, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
  };
  // Sized for RGBA, 512 bytes. RGB reads only 384 of them: its 48-byte rows already divide by 4
  // and need no padding.
  const std::vector<std::uint8_t> data(16 * 8 * 4, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT or an early return leaves only this lambda, so the remaining cases still
    // run.
    [&] {
      if (c.compress && StateValue(GL_NUM_COMPRESSED_TEXTURE_FORMATS) == 0)
        return; // the driver may then keep any request uncompressed
      glEnable(GL_TEXTURE_1D);
      const GLuint name = Create(16, 8, c.format, data, c.magFilter, c.minFilter, c.compress);
      ASSERT_NE(name, 0u);
      EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_2D), GLint(name));
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
      if (c.compress) {
        EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
      } else {
        EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
      }
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 16);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 8);
      // 16 x 8 halves down to 1 x 1 at level 4.
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH), 1);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 4, GL_TEXTURE_HEIGHT), 1);
      EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GLint(c.magFilter));
      EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GLint(c.minFilter));
      // Wrap modes keep their defaults.
      EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
      EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
    }();
  }
}

TEST_F(CreateTextureTest, KeepsPaddedRgbRowsApart)
{
  // 2 pixels of 3 bytes: 6-byte rows padded to 8, read with the default
  // unpack alignment of 4.
  const std::vector<fixtures::Rgba> pixels = fixtures::Pattern(2, 4);
  const std::vector<std::uint8_t> buffer = fixtures::Buffer(2, pixels, false);
  ASSERT_EQ(StateValue(GL_UNPACK_ALIGNMENT), 4);
  // The buffer holds four rows of 8 bytes. Read as packed 6-byte rows, the second would start 2
  // bytes early and its colours would shift.
  Create(2, 4, GL_RGB, buffer, GL_NEAREST, GL_NEAREST, false);
  EXPECT_EQ(Image(GL_TEXTURE_2D, GL_RGB), buffer);
  EXPECT_EQ(StateValue(GL_UNPACK_ALIGNMENT), 4);
}

TEST_F(CreateTextureTest, OnePixelHighIsA1DTextureWithNearestFilteringAndEdgeClamp)
{
  struct Case {
    const char* name;
    std::uint32_t format;
  };
  const Case cases[] = {{"RGB", GL_RGB}, {"RGBA", GL_RGBA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool alpha = c.format == GL_RGBA;
    const std::vector<fixtures::Rgba> pixels = fixtures::Pattern(8, 1);
    const std::vector<std::uint8_t> buffer = fixtures::Buffer(8, pixels, alpha);
    glEnable(GL_TEXTURE_2D);
    // Linear filters, a mipmap filter and compression are all requested on purpose: the checks
    // below show that a 1D texture takes none of them.
    const GLuint name = Create(8, 1, c.format, buffer, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true);
    EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_1D), GLint(name));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The format itself is the internal format; compression is not asked for.
    EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 0, GL_TEXTURE_INTERNAL_FORMAT), GLint(c.format));
    EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 8);
    // 8 halves to 4, 2 and 1, so the chain is complete down to level 3 although the nearest filter
    // samples level 0 alone.
    EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 3, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(Image(GL_TEXTURE_1D, c.format), buffer);
  }
}

TEST_F(CreateTextureTest, ZeroHighGivesAFreshNameAndDefinesNothing)
{
  GLuint before = 0;
  glGenTextures(1, &before);
  made.push_back(before);
  // A texture of the test's own is bound first, so the later binding check can tell an untouched
  // binding from one reset to 0.
  glBindTexture(GL_TEXTURE_2D, before);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_1D);
  // Zero height is tried with a width of 4 and of 0. Both targets end up disabled even though
  // nothing is bound.
  const GLuint first = Create(4, 0, GL_RGBA, {}, GL_LINEAR, GL_LINEAR, false);
  const GLuint second = Create(0, 0, GL_RGB, {}, GL_LINEAR, GL_LINEAR, false);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(first, before);
  // Never bound, so no texture object exists behind the names.
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_FALSE(glIsTexture(second));
  EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_2D), GLint(before));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
}
