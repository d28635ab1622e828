/*
 * Checks the vector functions against small cases worked out by hand: construction, sum, scaling,
 * cross product, rotation about y and z, and normalizing. Angles are in degrees. Results of the
 * general operations are compared within a tolerance, while a rotation by zero has to be exact.
 */
#include "geometry/Vectors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Rotations by 90 degrees leave a cosine of about 4e-8 behind.
constexpr float kTolerance = 1e-6f;

void ExpectNear(TVec3f actual, TVec3f expected)
{
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

} // namespace

// The cases fix the sense of each rotation. A positive angle about z turns x toward y, and one
// about y turns z toward x, so 2 along x turned by -60 about y ends at z = +1.7320508.
TEST(Vec3f, Operations)
{
  struct Case {
    const char* name;
    std::function<TVec3f()> operation;
    TVec3f expected;
  };
  // clang-format off
  const Case cases[] = {
      {"make keeps the order x, y, z", [] { return MakeVec3f(1, -2, 3.5f); }, {1, -2, 3.5f}},
      {"add", [] { return AddVec3f({1, 2, 3}, {0.5f, -4, 10}); }, {1.5f, -2, 13}},
      {"scale", [] { return ScaleVec3f({1, -2, 0.25f}, -4); }, {-4, 8, -1}},
      {"x cross y is z", [] { return CrossVec3f({1, 0, 0}, {0, 1, 0}); }, {0, 0, 1}},
      {"y cross x is minus z", [] { return CrossVec3f({0, 1, 0}, {1, 0, 0}); }, {0, 0, -1}},
      // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4)
      {"general cross", [] { return CrossVec3f({1, 2, 3}, {4, 5, 6}); }, {-3, 6, -3}},
      {"z turns x toward y", [] { return RotateVec3fZ({1.5f, 0, 0}, 90); }, {0, 1.5f, 0}},
      {"z turns y toward minus x", [] { return RotateVec3fZ({0, 2, 7}, 90); }, {-2, 0, 7}},
      {"z by a half turn", [] { return RotateVec3fZ({1, 2, 3}, 180); }, {-1, -2, 3}},
      {"y turns z toward x", [] { return RotateVec3fY({0, 0, 1}, 90); }, {1, 0, 0}},
      {"y turns x toward minus z", [] { return RotateVec3fY({1, 0, 0}, 90); }, {0, 0, -1}},
      {"y keeps y", [] { return RotateVec3fY({0, 3, 0}, 37); }, {0, 3, 0}},
      // cos 60 = 0.5, sin 60 = 0.8660254
      {"z by 60", [] { return RotateVec3fZ({2, 0, 0}, 60); }, {1, 1.7320508f, 0}},
      {"y by minus 60", [] { return RotateVec3fY({2, 0, 0}, -60); }, {1, 0, 1.7320508f}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.operation(), c.expected);
  }
}

TEST(Vec3f, RotatingByZeroGivesTheVectorBackExactly)
{
  const TVec3f v{0.1f, -7.25f, 3.3f};
  // Both functions share one signature, so they fit in one list. Exact equality can hold because
  // cos 0 is 1 and sin 0 is 0.
  for (const auto rotate : {RotateVec3fZ, RotateVec3fY}) {
    const TVec3f r = rotate(v, 0);
    EXPECT_EQ(r.x, v.x);
    EXPECT_EQ(r.y, v.y);
    EXPECT_EQ(r.z, v.z);
  }
}

TEST(Vec3f, Normalize)
{
  struct Case {
    const char* name;
    TVec3f v;
    TVec3f expected;
    float length;
  };
  const Case cases[] = {
      {"3-4-5", {3, 4, 0}, {0.6f, 0.8f, 0}, 5},
      {"zero stays zero", {0, 0, 0}, {0, 0, 0}, 0},
      {"already unit", {0, 0, -1}, {0, 0, -1}, 1},
      {"2-3-6-7", {-2, 3, 6}, {-2.0f / 7, 3.0f / 7, 6.0f / 7}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // NormalizeVec3f changes its argument and returns the length it had before, so it needs a copy
    // of the constant case. For (-2, 3, 6) that is sqrt(4 + 9 + 36) = 7; a zero vector returns 0
    // and stays as it is.
    TVec3f v = c.v;
    EXPECT_FLOAT_EQ(NormalizeVec3f(v), c.length);
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.z, c.expected.z);
  }
}
