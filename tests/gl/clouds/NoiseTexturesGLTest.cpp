#include "tests/gl/GLContext.h"

#include "clouds/NoiseTextures.h"

#include "core/Glu.h"
#include "tests/fixtures/ReferenceDraws.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The generator's state as the process found it, before any test here drew
// from it. NoiseSeed has a constant initialiser, which takes effect before
// any dynamic one such as this.
const std::uint32_t kSeedAtStart = NoiseSeed;

class NoiseTexturesGL : public GLTest {
protected:
  void TearDown() override
  {
    // The textures go while their context is current.
    if (context && context->Valid())
      for (GLTexture& texture : textures)
        texture.Reset();
    GLTest::TearDown();
  }

  std::array<std::uint32_t, kOctaves> names() const
  {
    std::array<std::uint32_t, kOctaves> made{};
    for (std::size_t octave = 0; octave < made.size(); ++octave)
      made[octave] = textures[octave].Get();
    return made;
  }

  std::vector<std::uint8_t> levelZero(std::uint32_t texture) const { return level(texture, 0); }

  std::vector<std::uint8_t> level(std::uint32_t texture, int index) const
  {
    const std::size_t side = std::size_t(kNoiseSize >> index);
    std::vector<std::uint8_t> texels(side * side * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, index, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  NoiseTextureSet textures;
};

} // namespace

TEST_F(NoiseTexturesGL, TexturesHoldTheGeneratedOctavesAndTheirWholeMipmapChain)
{
  // The program's first build, whatever an earlier test in this process drew.
  NoiseSeed = kSeedAtStart;
  CreateNoiseTextures(textures);

  const std::uint8_t firstDraws[] = {0, 8, 220, 51, 69, 171, 81, 41};
  const std::uint8_t texelZero[kOctaves] = {0, 82, 164, 246, 72, 154, 236, 62};
  ReferenceDraws reference;
  std::uint32_t fromStart = 0;
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    const std::uint32_t texture = textures[std::size_t(octave)].Get();
    ASSERT_NE(texture, 0u);
    const std::vector<std::uint8_t> texels = levelZero(texture);
    const auto channel = [&](int x, int y, int c) {
      return texels[(std::size_t(y) * kNoiseSize + std::size_t(x)) * 4 + std::size_t(c)];
    };

    EXPECT_EQ(channel(0, 0, 0), texelZero[octave]);
    if (octave == 0) {
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(channel(x, 0, 0), firstDraws[x]) << "row 0, texel " << x;
    }
    // Every texel takes the next draw in row order; the lattice texels, at
    // multiples of the cell size, keep theirs in all four channels.
    std::vector<std::uint8_t> draws(std::size_t(kNoiseSize) * kNoiseSize);
    for (std::uint8_t& draw : draws)
      draw = reference.Next();
    const int cellSize = 1 << octave;
    int wrong = 0;
    for (int y = 0; y < kNoiseSize; y += cellSize)
      for (int x = 0; x < kNoiseSize; x += cellSize)
        for (int c = 0; c < 4; ++c)
          wrong += channel(x, y, c) != draws[std::size_t(y) * kNoiseSize + std::size_t(x)];
    EXPECT_EQ(wrong, 0) << "lattice bytes that are not their draw";
    // And between them, the octave as the generator smooths it.
    const std::vector<std::uint8_t> smoothed = GenerateNoiseOctave(fromStart, octave);
    EXPECT_TRUE(SameImage(texels, smoothed, kNoiseSize)) << "against the smoothed octave";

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
  EXPECT_EQ(NoiseSeed, reference.State()) << "the build takes one draw per texel of each octave";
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
  for (const std::uint32_t texture : names()) {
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
  EXPECT_EQ(std::uint32_t(bound), textures[kOctaves - 1].Get()) << "the last octave stays bound";
}

TEST_F(NoiseTexturesGL, SecondBuildReplacesTheTexturesWithNoiseThatGoesOn)
{
  std::uint32_t seed = NoiseSeed;
  CreateNoiseTextures(textures);
  const std::array<std::uint32_t, kOctaves> first = names();
  for (int octave = 0; octave < kOctaves; ++octave)
    GenerateNoiseOctave(seed, octave);

  CreateNoiseTextures(textures);
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    EXPECT_EQ(levelZero(textures[std::size_t(octave)].Get()), GenerateNoiseOctave(seed, octave));
  }
  // Every old texture is gone, unless the driver handed its name out again.
  const std::array<std::uint32_t, kOctaves> second = names();
  for (std::uint32_t old : first) {
    const bool reused = std::find(second.begin(), second.end(), old) != second.end();
    if (!reused) {
      EXPECT_FALSE(glIsTexture(old)) << "texture " << old << " was not deleted";
    }
  }
}

TEST_F(NoiseTexturesGL, TheirOwnersDeleteEveryTexture)
{
  CreateNoiseTextures(textures);
  const std::array<std::uint32_t, kOctaves> made = names();
  for (GLTexture& texture : textures)
    texture.Reset();
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE(octave);
    EXPECT_NE(made[std::size_t(octave)], 0u);
    EXPECT_FALSE(glIsTexture(made[std::size_t(octave)]));
    EXPECT_EQ(textures[std::size_t(octave)].Get(), 0u);
  }
}

TEST_F(NoiseTexturesGL, EveryLevelIsWhatGLUBuildsFromTheOctave)
{
  // The program's first build, and beside it each octave handed to GLU's
  // mipmap builder by the test.
  NoiseSeed = kSeedAtStart;
  CreateNoiseTextures(textures);
  std::uint32_t seed = kSeedAtStart;
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    const std::vector<std::uint8_t> texels = GenerateNoiseOctave(seed, octave);
    GLuint name = 0;
    glGenTextures(1, &name);
    GLTexture byGLU(name);
    glBindTexture(GL_TEXTURE_2D, byGLU.Get());
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, kNoiseSize, kNoiseSize, GL_RGBA,
                                GL_UNSIGNED_BYTE, texels.data()),
              0);
    for (int index = 0; index < kNoiseLevels; ++index) {
      SCOPED_TRACE("level " + std::to_string(index));
      EXPECT_TRUE(SameImage(level(textures[std::size_t(octave)].Get(), index),
                            level(byGLU.Get(), index), kNoiseSize >> index));
    }
  }
}

TEST_F(NoiseTexturesGL, TheUploadKeepsTheUnpackingStateItFinds)
{
  // Odd rows, skips and alignment for whatever comes next: the octaves are
  // read whole all the same, and the state is back as it was.
  struct State {
    GLenum name;
    GLint value;
  };
  const State odd[] = {{GL_UNPACK_ALIGNMENT, 8},
                       {GL_UNPACK_ROW_LENGTH, 300},
                       {GL_UNPACK_SKIP_ROWS, 3},
                       {GL_UNPACK_SKIP_PIXELS, 5}};
  for (const State& state : odd)
    glPixelStorei(state.name, state.value);
  NoiseSeed = kSeedAtStart;
  CreateNoiseTextures(textures);
  for (const State& state : odd) {
    GLint value = 0;
    glGetIntegerv(state.name, &value);
    EXPECT_EQ(value, state.value) << "state " << state.name;
  }
  for (const State& state : odd)
    glPixelStorei(state.name, state.name == GL_UNPACK_ALIGNMENT ? 4 : 0);
  std::uint32_t seed = kSeedAtStart;
  for (int octave = 0; octave < kOctaves; ++octave)
    EXPECT_TRUE(SameImage(levelZero(textures[std::size_t(octave)].Get()),
                          GenerateNoiseOctave(seed, octave), kNoiseSize))
        << "octave " << octave;
}
