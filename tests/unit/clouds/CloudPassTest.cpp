#include "clouds/CloudPass.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Each offset is the octave's scroll in repeats less its whole repeats,
// which a repeating texture does not show: the fraction of rate t in [0, 1),
// t in hundreds of seconds, at rates 6, 5.5, -5, 4.5, 4, -3.5, 3 and 2.5.
TEST(CloudParameters, ScrollOffsetsFollowTheClock)
{
  struct Case {
    const char* name;
    double cloudTime;
    std::array<Vec4, kVertexParams> offsets;
  };
  const Case cases[] = {
      {"start", 0, {}},
      // t = 1: 6, 5.5, -5, 4.5, 4, -3.5, 3, 2.5 repeats; -3.5 is half a
      // repeat past -4.
      {"t = 1",
       100,
       {{{0, 0, 0, 0},
         {0, 0.5f, 0, 0},
         {0, 0, 0, 0},
         {0, 0.5f, 0, 0},
         {0, 0, 0, 0},
         {0, 0.5f, 0, 0},
         {0, 0, 0, 0},
         {0, 0.5f, 0, 0}}}},
      // t = 0.625: 3.75, 3.4375, -3.125, 2.8125, 2.5, -2.1875, 1.875, 1.5625.
      {"t = 0.625",
       62.5,
       {{{0.75f, 0, 0, 0},
         {0, 0.4375f, 0, 0},
         {0.875f, 0, 0, 0},
         {0, 0.8125f, 0, 0},
         {0, 0.5f, 0, 0},
         {0, 0.8125f, 0, 0},
         {0, 0.875f, 0, 0},
         {0, 0.5625f, 0, 0}}}},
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

// However long the clouds have run, every octave moves each frame at its
// rate, and after every 200 s (a whole number of repeats for every rate,
// each a multiple of half a repeat per 100 s) the offsets are those of the
// start of the 200 s again.
TEST(CloudParameters, OffsetsKeepTheirPrecisionForYears)
{
  struct Rate {
    double repeatsPerHundredSeconds;
    std::size_t component;
  };
  const Rate rates[kVertexParams] = {{6, 0}, {5.5, 1},  {-5, 0}, {4.5, 1},
                                     {4, 1}, {-3.5, 1}, {3, 1},  {2.5, 1}};
  constexpr double kFrame = 1.0 / 60;
  constexpr double kDay = 86400;
  struct Case {
    const char* name;
    double cloudTime;
    double later; // a whole number of 200 s after it
  };
  const Case cases[] = {
      {"start", 0, 200},
      {"10 s", 10.37, 10.37 + 200 * 3},
      {"an hour", 3600.37, 3600.37 + 200 * 18},
      {"four hours", 4 * 3600 + 0.37, 4 * 3600 + 0.37 + 200 * 72},
      {"a day", kDay + 0.37, kDay + 0.37 + 200 * 432},
      {"a week", 7 * kDay + 0.37, 7 * kDay + 0.37 + 200 * 1000},
      {"a year", 365.25 * kDay + 0.37, 365.25 * kDay + 0.37 + 200 * 5000},
      {"ten years", 3652.5 * kDay + 0.37, 3652.5 * kDay + 0.37 + 200 * 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offsets = [](double cloudTime) {
      return ComputeCloudParameters(cloudTime, 2.1f, -2.96f, kColour1Start, kColour2Start).Vertex;
    };
    const auto now = offsets(c.cloudTime);
    const auto next = offsets(c.cloudTime + kFrame);
    const auto later = offsets(c.later);
    for (std::size_t unit = 0; unit < kVertexParams; ++unit) {
      SCOPED_TRACE("unit " + std::to_string(unit));
      const Rate& rate = rates[unit];
      // Whole repeats do not show: the motion is the nearest way round.
      double moved = double(next[unit][rate.component]) - double(now[unit][rate.component]);
      moved -= std::round(moved);
      const double expected = rate.repeatsPerHundredSeconds * kFrame / 100;
      EXPECT_NEAR(moved, expected, std::abs(expected) * 0.01);
      expectVec4(later[unit], now[unit]);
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
