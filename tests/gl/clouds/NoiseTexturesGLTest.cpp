#include "tests/gl/GLContext.h"

#include "clouds/NoiseTextures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class NoiseTexturesGL : public GLTest {
protected:
  void TearDown() override
  {
    if (context && context->Valid())
      ReleaseNoiseTextures(textures);
    GLTest::TearDown();
  }

  std::vector<std::uint8_t> levelZero(std::uint32_t texture) const
  {
    std::vector<std::uint8_t> texels(kNoiseBytes);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  std::array<std::uint32_t, kOctaves> textures{};
};

} // namespace

TEST_F(NoiseTexturesGL, TexturesHoldTheGeneratedOctavesAndTheirWholeMipmapChain)
{
  std::uint32_t seed = NoiseSeed;
  CreateNoiseTextures(textures);
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    const std::uint32_t texture = textures[std::size_t(octave)];
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(levelZero(texture), GenerateNoiseOctave(seed, octave));

    // 256, 128, ..., 1: nine levels, and nothing below 1 x 1.
    for (int level = 0; level <= 8; ++level) {
      GLint width = 0, height = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
      EXPECT_EQ(width, kNoiseSize >> level) << "level " << level;
      EXPECT_EQ(height, kNoiseSize >> level) << "level " << level;
    }
    GLint beyond = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &beyond);
    EXPECT_EQ(beyond, 0);
  }
  EXPECT_EQ(NoiseSeed, seed) << "the build draws exactly the generated octaves";
}

TEST_F(NoiseTexturesGL, TexturesRepeatAndFilterWithinAndBetweenLevels)
{
  // Away from the default, so the build has to set the mode itself.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  CreateNoiseTextures(textures);
  struct Case {
    const char* name;
    GLenum parameter;
    GLint value;
  };
  const Case cases[] = {
      {"magnification", GL_TEXTURE_MAG_FILTER, GL_LINEAR},
      {"minification", GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
      {"wrap s", GL_TEXTURE_WRAP_S, GL_REPEAT},
      {"wrap t", GL_TEXTURE_WRAP_T, GL_REPEAT},
  };
  for (std::uint32_t texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      GLint value = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, c.parameter, &value);
      EXPECT_EQ(value, c.value);
    }
  }
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(std::uint32_t(bound), textures[kOctaves - 1]) << "the last octave stays bound";
}

TEST_F(NoiseTexturesGL, SecondBuildReplacesTheTexturesWithNoiseThatGoesOn)
{
  std::uint32_t seed = NoiseSeed;
  CreateNoiseTextures(textures);
  const std::array<std::uint32_t, kOctaves> first = textures;
  for (int octave = 0; octave < kOctaves; ++octave)
    GenerateNoiseOctave(seed, octave);

  CreateNoiseTextures(textures);
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    EXPECT_EQ(levelZero(textures[std::size_t(octave)]), GenerateNoiseOctave(seed, octave));
  }
  // Every old texture is gone, unless the driver handed its name out again.
  for (std::uint32_t old : first) {
    const bool reused = std::find(textures.begin(), textures.end(), old) != textures.end();
    if (!reused) {
      EXPECT_FALSE(glIsTexture(old)) << "texture " << old << " was not deleted";
    }
  }
}

TEST_F(NoiseTexturesGL, ReleaseDeletesEveryTexture)
{
  CreateNoiseTextures(textures);
  const std::array<std::uint32_t, kOctaves> made = textures;
  ReleaseNoiseTextures(textures);
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE(octave);
    EXPECT_FALSE(glIsTexture(made[std::size_t(octave)]));
    EXPECT_EQ(textures[std::size_t(octave)], 0u);
  }
}
