#include "clouds/NoiseOctaves.h"

#include <cstring>
#include <stdexcept>
#include <string>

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

// The one generator step. NoiseRandom is an exported function, which a
// position-independent build will not inline into the fill's loop; this one
// it does.
std::uint32_t nextDraw(std::uint32_t& seed, std::uint32_t range)
{
  seed = seed * kMultiplier + 1; // unsigned, so it wraps modulo 2^32
  return std::uint32_t((std::uint64_t(seed) * range) >> 32);
}

// The value a draw yields from the state it left behind.
std::uint8_t drawOf(std::uint32_t state, std::uint32_t range)
{
  return std::uint8_t((std::uint64_t(state) * range) >> 32);
}

// Four generator steps in one: multiplier a^4, increment a^3 + a^2 + a + 1.
constexpr std::size_t kLanes = 4;
constexpr std::uint32_t kLaneMultiplier = kMultiplier * kMultiplier * kMultiplier * kMultiplier;
constexpr std::uint32_t kLaneIncrement =
    kMultiplier * kMultiplier * kMultiplier + kMultiplier * kMultiplier + kMultiplier + 1;

// The same byte in all four channels of the texel at.
void storeTexel(std::uint8_t* at, std::uint8_t value)
{
  const std::uint32_t word = value * 0x01010101u;
  std::memcpy(at, &word, sizeof word);
}

constexpr int kMaxCellSize = 128;

// The smoothstep weights of one cell, w(d) for d = 0 to cellSize - 1. t and
// the weight are formed in 32-bit floats, in which both are exact for every
// cell size up to 128, and widened for the blend.
std::array<double, kMaxCellSize> cellWeights(int cellSize)
{
  std::array<double, kMaxCellSize> weights{};
  const float size = float(cellSize);
  for (int d = 0; d < cellSize; ++d) {
    const float t = float(d) / size;
    weights[std::size_t(d)] = double(t * t * (3.0f - 2.0f * t));
  }
  return weights;
}

} // namespace

std::uint32_t NoiseRandom(std::uint32_t& Seed, std::uint32_t Range)
{
  return nextDraw(Seed, Range);
}

void SmoothOctave(std::span<std::uint8_t> Buffer, int CellSize)
{
  requireNoiseBuffer(Buffer);
  // Only powers of two divide the 256 texels into whole cells; any other size
  // would write past the buffer's last row.
  if (CellSize < 1 || CellSize > 128 || (CellSize & (CellSize - 1)) != 0)
    throw std::invalid_argument("noise cell size " + std::to_string(CellSize) +
                                " is not a power of two from 1 to 128");

  std::uint8_t* const texels = Buffer.data();
  if (CellSize == 1) {
    // Every texel is a lattice texel and keeps its draw.
    for (std::size_t at = 0; at < kNoiseBytes; at += 4)
      storeTexel(texels + at, texels[at]);
    return;
  }
  const std::array<double, kMaxCellSize> weight = cellWeights(CellSize);
  const auto red = [texels](int x, int y) { return double(texels[texelOffset(x, y)]); };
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
        // a + (b - a) wx + (c - a) wy + (a - b - c + d) wx wy, grouped by row
        // as rowStart + rowSlope wx. With cell size 2^j every weight is a
        // multiple of 2^-3j below 1, so every term here is a multiple of
        // 2^-6j (2^-42 for the largest cells) smaller than 2^10 and fits a
        // double's 53 bits: each step is exact, the value is the exact
        // blend, and the truncation below is its floor.
        const double wy = weight[std::size_t(dy)];
        const double rowStart = a + (c - a) * wy;
        const double rowSlope = (b - a) + (a - b - c + d) * wy;
        // In place is safe: a lattice texel is rewritten only at dx = dy = 0,
        // where it keeps its own value, so later cells still read raw draws.
        std::uint8_t* const row = texels + texelOffset(x0, y0 + dy);
        for (int dx = 0; dx < CellSize; ++dx)
          storeTexel(row + std::size_t(dx) * 4,
                     std::uint8_t(rowStart + rowSlope * weight[std::size_t(dx)]));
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
  // i * 65536 + 1 to (i + 1) * 65536 of the sequence. The draw goes to all
  // four bytes; the smoothing writes alpha again.
  //
  // Four steps of the generator make one step of the same kind:
  // x(n + 4) = a^4 x(n) + a^3 + a^2 + a + 1, modulo 2^32. The texels 4k,
  // 4k + 1, 4k + 2 and 4k + 3 are four such sequences advanced side by side,
  // so that the products no longer wait for one another; the values are the
  // very draws of one step at a time.
  std::array<std::uint32_t, kLanes> state;
  std::uint32_t seed = Seed;
  for (std::uint32_t& lane : state) {
    nextDraw(seed, kDrawRange);
    lane = seed;
  }
  std::uint8_t* const texels = Buffer.data();
  for (std::size_t at = 0; at < kNoiseBytes; at += 4 * kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      storeTexel(texels + at + 4 * lane, drawOf(state[lane], kDrawRange));
      seed = state[lane];
      state[lane] = state[lane] * kLaneMultiplier + kLaneIncrement;
    }
  }
  Seed = seed;
  SmoothOctave(Buffer, 1 << Octave);
}

std::vector<std::uint8_t> GenerateNoiseOctave(std::uint32_t& Seed, int Octave)
{
  std::vector<std::uint8_t> buffer(kNoiseBytes);
  FillNoiseOctave(Seed, buffer, Octave);
  return buffer;
}

std::vector<std::uint8_t> HalveNoiseLevel(std::span<const std::uint8_t> Level, int Size)
{
  if (Size < 2 || (Size & (Size - 1)) != 0 ||
      Level.size() != std::size_t(Size) * std::size_t(Size) * 4)
    throw std::invalid_argument("a mipmap level is halved from a square power of two of 2 or "
                                "more texels, RGBA");
  const int half = Size / 2;
  const std::size_t row = std::size_t(Size) * 4;
  std::vector<std::uint8_t> halved(std::size_t(half) * std::size_t(half) * 4);
  std::uint8_t* out = halved.data();
  for (int y = 0; y < half; ++y) {
    const std::uint8_t* above = Level.data() + std::size_t(2 * y) * row;
    for (int x = 0; x < half; ++x, above += 8)
      for (std::size_t channel = 0; channel < 4; ++channel)
        *out++ = std::uint8_t((above[channel] + above[channel + 4] + above[row + channel] +
                               above[row + channel + 4] + 2) /
                              4);
  }
  return halved;
}

std::vector<std::uint8_t> NoiseMipmapChain(std::span<const std::uint8_t> Octave)
{
  requireNoiseBuffer(Octave);
  std::vector<std::uint8_t> chain(kNoiseChainBytes);
  std::vector<std::uint8_t> level(Octave.begin(), Octave.end());
  for (int index = 0; index < kNoiseLevels; ++index) {
    std::uint8_t* const into = chain.data() + NoiseLevelOffset(index);
    for (std::size_t texel = 0; texel < NoiseLevelTexels(index); ++texel) {
      const std::uint8_t* const channels = level.data() + texel * 4;
      // One byte keeps the texel only while all four channels agree.
      if (channels[1] != channels[0] || channels[2] != channels[0] || channels[3] != channels[0])
        throw std::invalid_argument("a noise texel whose channels differ");
      into[texel] = channels[0];
    }
    if (index + 1 < kNoiseLevels)
      level = HalveNoiseLevel(level, kNoiseSize >> index);
  }
  return chain;
}
