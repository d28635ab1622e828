#include <epoxy/gl.h>

#include "core/Glu.h"

#include "clouds/NoiseTextures.h"

#include "clouds/NoiseTable.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

std::uint32_t NoiseSeed = 0;

namespace {

// Everything of a noise texture but its images.
void prepareNoiseTexture(GLTexture& texture)
{
  // The texture replaced goes first.
  texture.Reset();
  GLuint name = 0;
  glGenTextures(1, &name);
  texture.Reset(name);
  glBindTexture(GL_TEXTURE_2D, texture.Get());
  // The mode goes in as the float 8448.0, the value of GL_MODULATE.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, float(GL_MODULATE));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Rows of RGBA texels read one after the other, whatever the unpacking state
// was; it is put back afterwards, as GLU's mipmap builder puts it back.
class TightUnpacking {
public:
  TightUnpacking()
  {
    for (std::size_t i = 0; i < kStates.size(); ++i) {
      glGetIntegerv(kStates[i], &saved[i]);
      glPixelStorei(kStates[i], kTight[i]);
    }
  }
  ~TightUnpacking()
  {
    for (std::size_t i = 0; i < kStates.size(); ++i)
      glPixelStorei(kStates[i], saved[i]);
  }
  TightUnpacking(const TightUnpacking&) = delete;
  TightUnpacking& operator=(const TightUnpacking&) = delete;

private:
  static constexpr std::array<GLenum, 4> kStates = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                                                    GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
  static constexpr std::array<GLint, 4> kTight = {4, 0, 0, 0};
  std::array<GLint, 4> saved{};
};

// The one value of each texel in all four channels: a word of four equal
// bytes, the same in either byte order.
void expandTexels(std::span<const std::uint8_t> values, std::uint32_t* rgba)
{
  std::transform(values.begin(), values.end(), rgba,
                 [](std::uint8_t value) { return value * 0x01010101u; });
}

} // namespace

void UploadNoiseTexture(GLTexture& Texture, const std::uint8_t* Data, int Width, int Height)
{
  prepareNoiseTexture(Texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Data);
}

void UploadNoiseChain(GLTexture& Texture, std::span<const std::uint8_t> Chain)
{
  if (Chain.size() != kNoiseChainBytes)
    throw std::invalid_argument("a noise chain holds one byte for each texel of all nine levels");
  prepareNoiseTexture(Texture);
  const TightUnpacking unpacking;
  std::vector<std::uint32_t> rgba(std::size_t(kNoiseSize) * kNoiseSize);
  for (int level = 0; level < kNoiseLevels; ++level) {
    const int size = kNoiseSize >> level;
    expandTexels(Chain.subspan(NoiseLevelOffset(level), NoiseLevelTexels(level)), rgba.data());
    // GLU hands its levels over with the internal format it was given.
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
  }
}

void CreateNoiseTextures(NoiseTextureSet& NoiseTextures)
{
  // The first build from the generator's starting state was made, levels and
  // all, while the program was built; it is the same on every run.
  if (NoiseSeed == kFirstNoiseBuild.StartSeed) {
    for (int octave = 0; octave < kOctaves; ++octave)
      UploadNoiseChain(NoiseTextures[std::size_t(octave)],
                       kFirstNoiseBuild.Chains.subspan(std::size_t(octave) * kNoiseChainBytes,
                                                       kNoiseChainBytes));
    NoiseSeed = kFirstNoiseBuild.EndSeed;
    return;
  }
  std::vector<std::uint8_t> noiseBuffer(kNoiseBytes);
  for (int octave = 0; octave < kOctaves; ++octave) {
    FillNoiseOctave(NoiseSeed, noiseBuffer, octave);
    UploadNoiseTexture(NoiseTextures[std::size_t(octave)], noiseBuffer.data(), kNoiseSize,
                       kNoiseSize);
  }
}
