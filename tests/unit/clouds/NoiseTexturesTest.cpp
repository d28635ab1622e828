#include "clouds/NoiseTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kDrawsPerOctave = kNoiseSize * kNoiseSize;

// The generator's state as the process found it. NoiseSeed has a constant
// initialiser, which takes effect before any dynamic one such as this, and
// nothing in these tests draws from it.
const std::uint32_t kSeedAtStart = NoiseSeed;

std::uint8_t red(const std::vector<std::uint8_t>& buffer, int x, int y)
{
  return buffer[(std::size_t(y) * kNoiseSize + std::size_t(x)) * 4];
}

void setRed(std::vector<std::uint8_t>& buffer, int x, int y, std::uint8_t value)
{
  buffer[(std::size_t(y) * kNoiseSize + std::size_t(x)) * 4] = value;
}

// The raw draws of one octave straight from the generator, row-major, before
// any smoothing: the values its lattice texels must keep.
std::vector<std::uint8_t> rawDraws(int octave)
{
  std::uint32_t seed = 0;
  for (int i = 0; i < octave * kDrawsPerOctave; ++i)
    NoiseRandom(seed, 256);
  std::vector<std::uint8_t> draws(kDrawsPerOctave);
  for (std::uint8_t& draw : draws)
    draw = std::uint8_t(NoiseRandom(seed, 256));
  return draws;
}

std::vector<std::vector<std::uint8_t>> allOctaves(std::uint32_t seed = 0)
{
  std::vector<std::vector<std::uint8_t>> octaves;
  for (int octave = 0; octave < kOctaves; ++octave)
    octaves.push_back(GenerateNoiseOctave(seed, octave));
  return octaves;
}

} // namespace

TEST(NoiseRandom, HighHalfOfTheProductWithTheAdvancedState)
{
  struct Case {
    const char* name;
    std::uint32_t seed, range, result, nextSeed;
  };
  const Case cases[] = {
      // 0 * 134775813 + 1 = 1; 1 * 256 >> 32 = 0.
      {"from 0", 0, 256, 0, 1},
      // 1 * 134775813 + 1 = 134775814, whose top byte is 8.
      {"second draw", 1, 256, 8, 134775814},
      // 134775814 * 1000 / 2^32 = 31.4: the high half, not the remainder 814.
      {"range 1000 takes the high half", 1, 1000, 31, 134775814},
      {"range 1 gives 0", 1, 1, 0, 134775814},
      // (2^32 - 1) * 134775813 + 1 wraps to 2^32 - 134775812.
      {"state wraps modulo 2^32", 0xFFFFFFFFu, 256, 247, 4160191484u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t seed = c.seed;
    EXPECT_EQ(NoiseRandom(seed, c.range), c.result);
    EXPECT_EQ(seed, c.nextSeed);
  }
}

TEST(NoiseOctaves, RowZeroOfTheRawOctaveIsTheFirstDraws)
{
  // From the state the program starts with.
  std::uint32_t seed = kSeedAtStart;
  const std::vector<std::uint8_t> octave0 = GenerateNoiseOctave(seed, 0);
  const std::uint8_t expected[] = {0, 8, 220, 51, 69, 171, 81, 41};
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(red(octave0, x, 0), expected[x]);
  }
}

TEST(NoiseOctaves, TexelZeroKeepsItsDrawInEveryOctave)
{
  const auto octaves = allOctaves(kSeedAtStart);
  const std::uint8_t expected[kOctaves] = {0, 82, 164, 246, 72, 154, 236, 62};
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE(octave);
    EXPECT_EQ(red(octaves[std::size_t(octave)], 0, 0), expected[octave]);
  }
}

TEST(NoiseOctaves, AllFourChannelsEqual)
{
  const auto octaves = allOctaves();
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE(octave);
    const auto& buffer = octaves[std::size_t(octave)];
    ASSERT_EQ(buffer.size(), kNoiseBytes);
    int mismatches = 0;
    for (std::size_t at = 0; at < buffer.size(); at += 4)
      if (buffer[at + 1] != buffer[at] || buffer[at + 2] != buffer[at] ||
          buffer[at + 3] != buffer[at])
        ++mismatches;
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(NoiseOctaves, CoarsestOctaveBlendsItsFourLatticePointsAndWrapsAround)
{
  std::uint32_t seed = 0;
  std::vector<std::uint8_t> octave;
  for (int i = 0; i < kOctaves; ++i)
    octave = GenerateNoiseOctave(seed, i);
  const std::vector<std::uint8_t> draws = rawDraws(7);
  const auto draw = [&](int x, int y) { return int(draws[std::size_t(y) * kNoiseSize + x]); };

  // The lattice is {0, 128} on both axes; those texels keep their draws.
  for (int y : {0, 128})
    for (int x : {0, 128}) {
      SCOPED_TRACE("lattice " + std::to_string(x) + ", " + std::to_string(y));
      EXPECT_EQ(red(octave, x, y), draw(x, y));
    }

  // Halfway along a row (dx = 64) the weight is exactly 1/2: the floor of the
  // mean. In the last cell the neighbour is column 0, and row 0 for the last rows.
  EXPECT_EQ(red(octave, 64, 0), (draw(0, 0) + draw(128, 0)) / 2);
  EXPECT_EQ(red(octave, 192, 0), (draw(128, 0) + draw(0, 0)) / 2);
  EXPECT_EQ(red(octave, 0, 192), (draw(0, 128) + draw(0, 0)) / 2);
  EXPECT_EQ(red(octave, 192, 192), (draw(128, 128) + draw(0, 128) + draw(128, 0) + draw(0, 0)) / 4);

  // Everything in the wrapping cells stays between the corners it blends.
  const int low = std::min({draw(128, 128), draw(0, 128), draw(128, 0), draw(0, 0)});
  const int high = std::max({draw(128, 128), draw(0, 128), draw(128, 0), draw(0, 0)});
  for (int y = 129; y < kNoiseSize; ++y)
    for (int x = 129; x < kNoiseSize; ++x) {
      const int value = red(octave, x, y);
      ASSERT_TRUE(value >= low && value <= high) << "texel " << x << ", " << y << " = " << value;
    }
}

TEST(SmoothOctave, HalfwayTexelIsTheFloorOfTheMean)
{
  for (int cellSize = 2; cellSize <= 128; cellSize *= 2) {
    SCOPED_TRACE(cellSize);
    std::vector<std::uint8_t> buffer(kNoiseBytes, 0);
    setRed(buffer, 0, 0, 3);
    setRed(buffer, cellSize, 0, 8);
    SmoothOctave(buffer, cellSize);
    EXPECT_EQ(red(buffer, cellSize / 2, 0), 5); // 5.5 truncated, not rounded
    EXPECT_EQ(red(buffer, 0, 0), 3);
    EXPECT_EQ(red(buffer, cellSize, 0), 8);
  }
}

TEST(SmoothOctave, BlendIsExactNotSinglePrecision)
{
  // Corners 0, 15 (right), 0 (below), 255 (diagonal) at cell size 128: texel
  // (117, 98) is exactly 1864015729875 / 2^33 = 216.99999108..., which a blend
  // in 32-bit floats, or rounding, turns into 217.
  std::vector<std::uint8_t> buffer(kNoiseBytes, 0);
  setRed(buffer, 128, 0, 15);
  setRed(buffer, 128, 128, 255);
  SmoothOctave(buffer, 128);
  EXPECT_EQ(red(buffer, 117, 98), 216);
}

TEST(SmoothOctave, RejectsSizesThatDoNotTileAndLeavesTheBuffer)
{
  struct Case {
    const char* name;
    std::size_t bytes;
    int cellSize;
  };
  const Case cases[] = {
      {"cell size 0", kNoiseBytes, 0},      {"cell size 3", kNoiseBytes, 3},
      {"cell size 256", kNoiseBytes, 256},  {"negative cell size", kNoiseBytes, -4},
      {"short buffer", kNoiseBytes - 4, 2}, {"empty buffer", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> buffer(c.bytes, 7);
    EXPECT_THROW(SmoothOctave(buffer, c.cellSize), std::invalid_argument);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 7; }));
  }
  std::uint32_t seed = 0;
  EXPECT_THROW(GenerateNoiseOctave(seed, 8), std::invalid_argument);
  EXPECT_THROW(GenerateNoiseOctave(seed, -1), std::invalid_argument);
  EXPECT_EQ(seed, 0u) << "a rejected octave draws nothing";
}

TEST(NoiseOctaves, SameBytesOnEveryGeneration)
{
  EXPECT_EQ(allOctaves(), allOctaves());
}
