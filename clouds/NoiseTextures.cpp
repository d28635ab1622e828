#include <epoxy/gl.h>

#include <GL/glu.h>

#include "clouds/NoiseTextures.h"

#include <stdexcept>
#include <string>

std::uint32_t NoiseSeed = 0;

namespace {

constexpr std::uint32_t kMultiplier = 134775813; // 0x08088405
constexpr std::uint32_t kDrawRange = 256;
constexpr int kMask = kNoiseSize - 1;

void requireNoiseBuffer(std::span<const std::uint8_t> buffer)
{
  if (buffer.size() != kNoiseBytes)
    throw std::invalid_argument("noise buffer holds " + std::to_string(buffer.size()) +
                                " bytes instead of " + std::to_string(kNoiseBytes));
}

std::size_t texelOffset(int x, int y)
{
  return (std::size_t(y) * kNoiseSize + std::size_t(x)) * 4;
}

} // namespace

std::uint32_t NoiseRandom(std::uint32_t& Seed, std::uint32_t Range)
{
  Seed = Seed * kMultiplier + 1; // unsigned, so it wraps modulo 2^32
  return std::uint32_t((std::uint64_t(Seed) * Range) >> 32);
}

void SmoothOctave(std::span<std::uint8_t> Buffer, int CellSize)
{
  requireNoiseBuffer(Buffer);
  // Only powers of two divide the 256 texels into whole cells; any other size
  // would write past the buffer's last row.
  if (CellSize < 1 || CellSize > 128 || (CellSize & (CellSize - 1)) != 0)
    throw std::invalid_argument("noise cell size " + std::to_string(CellSize) +
                                " is not a power of two from 1 to 128");

  const auto red = [&](int x, int y) { return double(Buffer[texelOffset(x, y)]); };
  const float size = float(CellSize);
  for (int y0 = 0; y0 < kNoiseSize; y0 += CellSize) {
    for (int x0 = 0; x0 < kNoiseSize; x0 += CellSize) {
      // The masks make the last cell of a row or column blend towards column
      // or row 0, so the octave tiles without a seam.
      const int x1 = (x0 + CellSize) & kMask;
      const int y1 = (y0 + CellSize) & kMask;
      const double a = red(x0, y0);
      const double b = red(x1, y0);
      const double c = red(x0, y1);
      const double d = red(x1, y1);
      for (int dy = 0; dy < CellSize; ++dy) {
        // tx, ty and the weights are exact in 32-bit floats for every cell
        // size up to 128; the blend in double is then exact too, so the
        // truncation below is the floor of the true value.
        const float ty = float(dy) / size;
        const float wy = ty * ty * (3.0f - 2.0f * ty);
        for (int dx = 0; dx < CellSize; ++dx) {
          const float tx = float(dx) / size;
          const float wx = tx * tx * (3.0f - 2.0f * tx);
          const double value = a + (b - a) * double(wx) + (c - a) * double(wy) +
                               (a - b - c + d) * double(wx) * double(wy);
          // In place is safe: a lattice texel is rewritten only at dx = dy = 0,
          // where it keeps its own value, so later cells still read raw draws.
          const auto byte = std::uint8_t(value);
          const std::size_t at = texelOffset(x0 + dx, y0 + dy);
          Buffer[at] = byte;
          Buffer[at + 1] = byte;
          Buffer[at + 2] = byte;
          Buffer[at + 3] = byte;
        }
      }
    }
  }
}

void FillNoiseOctave(std::uint32_t& Seed, std::span<std::uint8_t> Buffer, int Octave)
{
  requireNoiseBuffer(Buffer);
  if (Octave < 0 || Octave >= kOctaves)
    throw std::invalid_argument("noise octave " + std::to_string(Octave) + " is not 0 to 7");
  // Every texel takes a draw, lattice or not, so octave i always uses draws
  // i * 65536 + 1 to (i + 1) * 65536 of the sequence. Alpha is left to the
  // smoothing.
  for (int y = 0; y < kNoiseSize; ++y) {
    for (int x = 0; x < kNoiseSize; ++x) {
      const auto value = std::uint8_t(NoiseRandom(Seed, kDrawRange));
      const std::size_t at = texelOffset(x, y);
      Buffer[at] = value;
      Buffer[at + 1] = value;
      Buffer[at + 2] = value;
    }
  }
  SmoothOctave(Buffer, 1 << Octave);
}

std::vector<std::uint8_t> GenerateNoiseOctave(std::uint32_t& Seed, int Octave)
{
  std::vector<std::uint8_t> buffer(kNoiseBytes);
  FillNoiseOctave(Seed, buffer, Octave);
  return buffer;
}

void UploadNoiseTexture(std::uint32_t& Texture, const std::uint8_t* Data, int Width, int Height)
{
  if (Texture != 0)
    glDeleteTextures(1, &Texture);
  glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  // The mode goes in as the float 8448.0, the value of GL_MODULATE.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, float(GL_MODULATE));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Data);
}

void CreateNoiseTextures(std::array<std::uint32_t, kOctaves>& NoiseTextures)
{
  std::vector<std::uint8_t> noiseBuffer(kNoiseBytes);
  for (int octave = 0; octave < kOctaves; ++octave) {
    FillNoiseOctave(NoiseSeed, noiseBuffer, octave);
    UploadNoiseTexture(NoiseTextures[std::size_t(octave)], noiseBuffer.data(), kNoiseSize,
                       kNoiseSize);
  }
}

void ReleaseNoiseTextures(std::array<std::uint32_t, kOctaves>& NoiseTextures)
{
  for (std::uint32_t& texture : NoiseTextures) {
    if (texture != 0)
      glDeleteTextures(1, &texture);
    texture = 0;
  }
}
