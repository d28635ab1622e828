/*
 * Checks the parameters that ComputeCloudParameters derives from a clock value, two scale numbers
 * and two panel colours. The vertex slots carry scroll offsets that depend on the time, and the
 * fragment slots carry the scales and colours. Each test varies one group of inputs and compares
 * whole four-component vectors, so components meant to stay zero are checked too.
 */
#include "clouds/CloudPass.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Vec4 = std::array<float, 4>;

constexpr PanelColor kColour1Start{0xE2E2E2}; // 226, 226, 226
constexpr PanelColor kColour2Start{0xE1FFFF}; // 255, 255, 225

// Compares exactly, without a tolerance, so expected values must be the very floats the
// computation yields. EXPECT rather than ASSERT lets all four components report.
void expectVec4(const Vec4& actual, const Vec4& expected)
{
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("component " + std::to_string(i));
    EXPECT_EQ(actual[i], expected[i]);
  }
}

} // namespace

TEST(CloudParameters, ScrollOffsetsFollowTheClock)
{
  struct Case {
    const char* name;
    double cloudTime;
    std::array<Vec4, kVertexParams> offsets;
  };
  // Here t is cloudTime / 100. Slots 1, 4 and 7 add 256 times a rounded value to their offset: at
  // t = 1 slot 1 is 5.5 + 256 * 6 = 1541.5. The other slots are plain multiples of t.
  const Case cases[] = {
      {"start", 0, {}},
      // t = 1: R(5.5) = 6 and R(2.5) = 2, both ties going to the even integer.
      {"t = 1",
       100,
       {{{6, 0, 0, 0},
         {0, 1541.5f, 0, 0},
         {-5, 0, 0, 0},
         {0, 4.5f, 0, 0},
         {0, 1028, 0, 0},
         {0, -3.5f, 0, 0},
         {0, 3, 0, 0},
         {0, 514.5f, 0, 0}}}},
      // t = 0.625: 5.5 t = 3.4375 -> R 3; 4 t = 2.5 -> R 2 (tie to even);
      // 2.5 t = 1.5625 -> R 2.
      {"t = 0.625",
       62.5,
       {{{3.75f, 0, 0, 0},
         {0, 3.4375f + 768, 0, 0},
         {-3.125f, 0, 0, 0},
         {0, 2.8125f, 0, 0},
         {0, 2.5f + 512, 0, 0},
         {0, -2.1875f, 0, 0},
         {0, 1.875f, 0, 0},
         {0, 1.5625f + 512, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CloudPassParameters p =
        ComputeCloudParameters(c.cloudTime, 2.1f, -2.96f, kColour1Start, kColour2Start);
    for (std::size_t slot = 0; slot < p.Vertex.size(); ++slot) {
      SCOPED_TRACE("vertex parameter " + std::to_string(slot));
      expectVec4(p.Vertex[slot], c.offsets[slot]);
    }
  }
}

TEST(CloudParameters, ScalesGiveCoverAndSoftness)
{
  const CloudPassParameters p =
      ComputeCloudParameters(0, 2.1f, -2.96f, kColour1Start, kColour2Start);
  const Vec4& scale = p.Fragment[kScaleParam];
  EXPECT_EQ(scale[0], 2.1f);
  // The second component is the sum of both inputs, 2.1 - 2.96 = -0.86. That float sum can miss
  // the nearest float to -0.86 by a rounding step, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(scale[1], -0.86f);
  EXPECT_EQ(scale[2], 0.0f);
  EXPECT_EQ(scale[3], 0.0f);
}

TEST(CloudParameters, PanelColoursBecomeUnitRgbWithOpaqueAlpha)
{
  struct Case {
    const char* name;
    PanelColor colour;
    Vec4 expected;
  };
  const Case cases[] = {
      {"colour 1 at start", kColour1Start, {226 / 255.0f, 226 / 255.0f, 226 / 255.0f, 1}},
      {"colour 2 at start", kColour2Start, {1, 1, 225 / 255.0f, 1}},
      {"pure red is the low byte", {0x0000FF}, {1, 0, 0, 1}},
      {"pure green", {0x00FF00}, {0, 1, 0, 1}},
      {"pure blue is the third byte", {0xFF0000}, {0, 0, 1, 1}},
      {"top byte is ignored", {0x7F000080}, {128 / 255.0f, 0, 0, 1}},
      {"black", {0}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each colour goes through both positions with black in the other, so swapped slots would
    // show.
    const CloudPassParameters first =
        ComputeCloudParameters(0, 2.1f, -2.96f, c.colour, PanelColor{0});
    expectVec4(first.Fragment[kColour1Param], c.expected);
    const CloudPassParameters second =
        ComputeCloudParameters(0, 2.1f, -2.96f, PanelColor{0}, c.colour);
    expectVec4(second.Fragment[kColour2Param], c.expected);
  }
}
