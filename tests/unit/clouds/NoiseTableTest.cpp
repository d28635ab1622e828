#include "clouds/NoiseTable.h"
#include "clouds/NoiseTextures.h"
#include "tests/fixtures/ReferenceDraws.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The generator's state as the process found it: NoiseSeed has a constant
// initialiser, and nothing in these tests draws from it.
const std::uint32_t kSeedAtStart = NoiseSeed;

std::span<const std::uint8_t> tableChain(int octave)
{
  return kFirstNoiseBuild.Chains.subspan(std::size_t(octave) * kNoiseChainBytes, kNoiseChainBytes);
}

// An RGBA image Size texels wide whose texels all hold value, in every channel.
std::vector<std::uint8_t> uniformImage(int size, std::uint8_t value)
{
  return std::vector<std::uint8_t>(std::size_t(size) * std::size_t(size) * 4, value);
}

} // namespace

TEST(NoiseMipmaps, EachByteIsTheMeanOfTheFourBelowItRoundedHalfUp)
{
  // A 4 x 4 image halves to 2 x 2; each byte of the result has its own four
  // bytes above it, one per texel of a 2 x 2 block.
  struct Case {
    const char* name;
    std::uint8_t above[4]; // (2x, 2y), (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1)
    std::uint8_t mean;
  };
  const Case cases[] = {
      {"a quarter rounds down", {0, 0, 0, 1}, 0},
      {"a half rounds up", {0, 0, 1, 1}, 1},
      {"1.25", {1, 1, 1, 2}, 1},
      {"1.75", {1, 2, 2, 2}, 2},
      {"2.5, each corner apart", {1, 2, 3, 4}, 3},
      {"the top stays 255", {255, 255, 255, 255}, 255},
      {"254.75", {254, 255, 255, 255}, 255},
      {"254.5", {254, 254, 255, 255}, 255},
      {"254.25", {254, 254, 254, 255}, 254},
      {"nothing", {0, 0, 0, 0}, 0},
      {"the block's first texel alone", {200, 0, 0, 0}, 50},
      {"its second alone", {0, 200, 0, 0}, 50},
      {"the row below alone", {0, 0, 100, 100}, 50},
      {"128.5", {255, 0, 255, 4}, 129},
      {"63.75", {255, 0, 0, 0}, 64},
      {"1.5", {3, 3, 0, 0}, 2},
  };
  static_assert(std::size(cases) == 16, "one case for each byte of the 2 x 2 result");
  std::vector<std::uint8_t> image(4 * 4 * 4);
  const auto at = [&](int x, int y, int channel) -> std::uint8_t& {
    return image[(std::size_t(y) * 4 + std::size_t(x)) * 4 + std::size_t(channel)];
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const int texel = int(i / 4), channel = int(i % 4);
    const int x = texel % 2, y = texel / 2;
    at(2 * x, 2 * y, channel) = cases[i].above[0];
    at(2 * x + 1, 2 * y, channel) = cases[i].above[1];
    at(2 * x, 2 * y + 1, channel) = cases[i].above[2];
    at(2 * x + 1, 2 * y + 1, channel) = cases[i].above[3];
  }
  const std::vector<std::uint8_t> halved = HalveNoiseLevel(image, 4);
  ASSERT_EQ(halved.size(), std::size_t(2 * 2 * 4));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(int(halved[i]), int(cases[i].mean));
  }
}

TEST(NoiseMipmaps, RefuseWhatIsNotASquarePowerOfTwo)
{
  struct Case {
    const char* name;
    std::size_t bytes;
    int size;
  };
  const Case cases[] = {
      {"one texel has no level below", 4, 1}, {"3 is no power of two", 3 * 3 * 4, 3},
      {"6 is no power of two", 6 * 6 * 4, 6}, {"a size of 0", 0, 0},
      {"a short image", 4 * 4 * 4 - 1, 4},    {"a long image", 4 * 4 * 4 + 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> image(c.bytes, 9);
    EXPECT_THROW(HalveNoiseLevel(image, c.size), std::invalid_argument);
  }
  EXPECT_THROW(NoiseMipmapChain(uniformImage(128, 1)), std::invalid_argument);
  std::vector<std::uint8_t> octave = uniformImage(kNoiseSize, 40);
  octave[(std::size_t(17) * kNoiseSize + 3) * 4 + 2] = 41;
  EXPECT_THROW(NoiseMipmapChain(octave), std::invalid_argument)
      << "one byte cannot stand for a texel whose channels differ";
}

TEST(NoiseMipmaps, ChainHoldsEveryLevelDownToOneTexel)
{
  // 256 x 256 + 128 x 128 + ... + 1 x 1 bytes.
  EXPECT_EQ(kNoiseChainBytes, std::size_t(87381));
  EXPECT_EQ(NoiseLevelOffset(1), std::size_t(65536));
  EXPECT_EQ(NoiseLevelOffset(8), std::size_t(87380));
  EXPECT_EQ(NoiseLevelTexels(8), std::size_t(1));

  // Left half 0 and right half 255: every level down to 2 x 2 keeps the halves
  // apart, and the one texel at the bottom is their mean, 127.5 rounded up.
  std::vector<std::uint8_t> octave(kNoiseBytes, 0);
  for (int y = 0; y < kNoiseSize; ++y)
    for (int x = kNoiseSize / 2; x < kNoiseSize; ++x)
      for (int channel = 0; channel < 4; ++channel)
        octave[(std::size_t(y) * kNoiseSize + std::size_t(x)) * 4 + std::size_t(channel)] = 255;
  const std::vector<std::uint8_t> chain = NoiseMipmapChain(octave);
  ASSERT_EQ(chain.size(), kNoiseChainBytes);
  for (int level = 0; level < 8; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int size = kNoiseSize >> level;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        wrong +=
            chain[NoiseLevelOffset(level) + std::size_t(y) * std::size_t(size) + std::size_t(x)] !=
            (x < size / 2 ? 0 : 255);
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(int(chain[NoiseLevelOffset(8)]), 128);
}

TEST(NoiseTable, IsTheProgramsFirstBuildWithItsMipmaps)
{
  // The table begins where the program's generator does, at 0.
  EXPECT_EQ(kFirstNoiseBuild.StartSeed, 0u);
  EXPECT_EQ(kFirstNoiseBuild.StartSeed, kSeedAtStart);

  // Byte for byte what the noise code makes: each octave and all its levels.
  std::uint32_t seed = kFirstNoiseBuild.StartSeed;
  for (int octave = 0; octave < kOctaves; ++octave) {
    SCOPED_TRACE("octave " + std::to_string(octave));
    const std::vector<std::uint8_t> computed = NoiseMipmapChain(GenerateNoiseOctave(seed, octave));
    const std::span<const std::uint8_t> table = tableChain(octave);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kNoiseChainBytes; ++i)
      differing += table[i] != computed[i];
    EXPECT_EQ(differing, 0u);
  }
  EXPECT_EQ(kFirstNoiseBuild.EndSeed, seed);

  // And the generator's own numbers: the first draws in octave 0's first
  // row, texel (0, 0) of every octave, the state after all 524,288 draws, and
  // octave 0's second level, which is its raw draws two by two.
  const std::uint8_t firstDraws[] = {0, 8, 220, 51, 69, 171, 81, 41};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(tableChain(0)[std::size_t(x)], firstDraws[x]) << "texel " << x;
  const std::uint8_t texelZero[kOctaves] = {0, 82, 164, 246, 72, 154, 236, 62};
  for (int octave = 0; octave < kOctaves; ++octave)
    EXPECT_EQ(tableChain(octave)[0], texelZero[octave]) << "octave " << octave;
  ReferenceDraws reference;
  std::vector<std::uint8_t> rawOctave0(std::size_t(kNoiseSize) * kNoiseSize);
  for (std::uint8_t& draw : rawOctave0)
    draw = reference.Next();
  for (int i = kNoiseSize * kNoiseSize; i < kOctaves * kNoiseSize * kNoiseSize; ++i)
    reference.Next();
  EXPECT_EQ(kFirstNoiseBuild.EndSeed, reference.State());
  const auto raw = [&](int x, int y) {
    return int(rawOctave0[std::size_t(y) * kNoiseSize + std::size_t(x)]);
  };
  const std::pair<int, int> levelOneTexels[] = {{0, 0}, {1, 0}, {127, 0}, {5, 9}, {127, 127}};
  for (const auto& [x, y] : levelOneTexels) {
    SCOPED_TRACE("level 1 texel " + std::to_string(x) + ", " + std::to_string(y));
    const int mean = (raw(2 * x, 2 * y) + raw(2 * x + 1, 2 * y) + raw(2 * x, 2 * y + 1) +
                      raw(2 * x + 1, 2 * y + 1) + 2) /
                     4;
    EXPECT_EQ(int(tableChain(0)[NoiseLevelOffset(1) + std::size_t(y) * 128 + std::size_t(x)]),
              mean);
  }
}
