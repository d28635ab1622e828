/*
 * Checks the vertex and index data of the generated models, a torus and a quad, without drawing
 * them. Some tests compare single entries or whole formulas with expected values; others check
 * properties that must hold whatever the formula, such as unit frames, outward normals and a
 * winding that agrees with them. The last tests cover kinds that have no shape, unusual segment
 * counts and building twice into one object. Positions and Vertices run in parallel, so one index
 * selects a point in the first and its texture coordinates and frame in the second.
 */
#include "geometry/Primitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The detail the torus gets when only its kind is given; the expected sizes and indices below
// depend on it.
constexpr int kSegments = 48;
// A ring has one vertex more than segments: the last lies where the first does but carries another
// texture coordinate, 1.5 instead of 0, so the texture doesn't run backwards across the seam.
constexpr int kRing = kSegments + 1;

// Widens to double before multiplying, so the check adds next to no rounding of its own to the
// float data it measures.
double Dot(TVec3f a, TVec3f b)
{
  return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

double Length(TVec3f v)
{
  return std::sqrt(Dot(v, v));
}

TVec3f Minus(TVec3f a, TVec3f b)
{
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A tolerance of 0 asks for equal values, though 0 and -0 still pass as equal.
void ExpectNear(TVec3f actual, TVec3f expected, double tolerance)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The range from `from` to `from + n` must lie within v; callers assert the list's size first.
std::vector<std::int32_t> Slice(const std::vector<std::int32_t>& v, std::size_t from, std::size_t n)
{
  return {v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from + n)};
}

} // namespace

// 49 x 49 = 2401 vertices, and 48 x 48 cells of two triangles make 48 x 48 x 6 = 13824 indices.
// The first cell joins vertices 0 and 1 to 49 and 50 on the next ring; the last starts at 49 x 47
// + 47 = 2350.
TEST(Torus, SizesAndIndexList)
{
  const TglPrimitive torus(TglPrimitive::kTorus);
  EXPECT_EQ(torus.Kind, 0);
  ASSERT_EQ(torus.Positions.size(), 2401u);
  ASSERT_EQ(torus.Vertices.size(), 2401u);
  ASSERT_EQ(torus.Indices.size(), 13824u);
  EXPECT_EQ(Slice(torus.Indices, 0, 6), (std::vector<std::int32_t>{0, 49, 1, 1, 49, 50}));
  EXPECT_EQ(Slice(torus.Indices, 13818, 6),
            (std::vector<std::int32_t>{2350, 2399, 2351, 2351, 2399, 2400}));
  for (const std::int32_t index : torus.Indices) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 2401);
  }
}

// An index is 49 x ring + place in the ring. Index 12 is a quarter round the tube on ring 0, so t
// = 1.5 x 12 / 48 = 0.375; index 588 = 49 x 12 starts ring 12, a quarter round the Y axis, so s =
// 3 x 12 / 48 = 0.75.
TEST(Torus, VerticesAtKnownAnglesHaveTheirPositionsAndFrames)
{
  struct Case {
    const char* name;
    int index;
    TVec3f position;
    float s, t;
    TVec3f normal;
  };
  const Case cases[] = {
      {"first", 0, {5.5f, 0, 0}, 0, 0, {1, 0, 0}},
      {"quarter round the tube", 12, {4, 1.5f, 0}, 0, 0.375f, {0, 1, 0}},
      {"quarter round the Y axis", 588, {0, 0, -5.5f}, 0.75f, 0, {0, 0, -1}},
      {"last, back at the first", 2400, {5.5f, 0, 0}, 3, 1.5f, {1, 0, 0}},
  };
  const TglPrimitive torus(TglPrimitive::kTorus);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPrimitiveVertex& vertex = torus.Vertices[c.index];
    ExpectNear(torus.Positions[c.index], c.position, 1e-5);
    EXPECT_FLOAT_EQ(vertex.TexCoord[0], c.s);
    EXPECT_FLOAT_EQ(vertex.TexCoord[1], c.t);
    ExpectNear(vertex.Normal, c.normal, 1e-6);
  }
  ExpectNear(torus.Vertices[0].Tangent, {0, 0, -1}, 0);
  ExpectNear(torus.Vertices[0].Binormal, {0, -1, 0}, 0);
}

// Recomputes every vertex in double from its two angles: k turns theta round the tube, j turns phi
// round the Y axis. Both loops include 48, so the repeated seam vertices are checked too.
TEST(Torus, MatchesTheClosedForm)
{
  const TglPrimitive torus(TglPrimitive::kTorus);
  for (int j = 0; j <= kSegments; ++j) {
    for (int k = 0; k <= kSegments; ++k) {
      SCOPED_TRACE(testing::Message() << "j " << j << ", k " << k);
      const double theta = 2 * std::numbers::pi * k / kSegments;
      const double phi = 2 * std::numbers::pi * j / kSegments;
      const double ring = 4 + 1.5 * std::cos(theta);
      const auto index = std::size_t(kRing * j + k);
      const TPrimitiveVertex& vertex = torus.Vertices[index];
      // Braces refuse to narrow a double to float implicitly, hence the explicit cast.
      const auto f = [](double value) { return static_cast<float>(value); };
      ExpectNear(torus.Positions[index],
                 {f(ring * std::cos(phi)), f(1.5 * std::sin(theta)), f(-ring * std::sin(phi))},
                 2e-5);
      EXPECT_NEAR(vertex.TexCoord[0], 3.0 * j / kSegments, 1e-6);
      EXPECT_NEAR(vertex.TexCoord[1], 1.5 * k / kSegments, 1e-6);
      ExpectNear(vertex.Normal,
                 {f(std::cos(theta) * std::cos(phi)), f(std::sin(theta)),
                  f(-std::cos(theta) * std::sin(phi))},
                 2e-6);
      ExpectNear(vertex.Tangent, {f(-std::sin(phi)), 0, f(-std::cos(phi))}, 2e-6);
      // The binormal points against growing theta; with that sign, binormal x tangent gives the
      // outward normal.
      ExpectNear(vertex.Binormal,
                 {f(std::sin(theta) * std::cos(phi)), f(-std::cos(theta)),
                  f(-std::sin(theta) * std::sin(phi))},
                 2e-6);
    }
  }
}

TEST(Torus, NormalsPointOutOfTheTubeAndAgreeWithEveryTriangle)
{
  const TglPrimitive torus(TglPrimitive::kTorus);
  for (std::size_t v = 0; v < torus.Positions.size(); ++v) {
    const TVec3f p = torus.Positions[v];
    const TVec3f normal = torus.Vertices[v].Normal;
    ASSERT_NEAR(Length(normal), 1.0, 1e-6) << v;
    // The tube's centre line is the circle of radius 4 in the XZ plane.
    const double around = std::hypot(p.x, p.z);
    // Moves the point onto the centre line by dropping y and scaling x and z to length 4. The
    // divisor can't be zero, as the tube stays between 2.5 and 5.5 from the axis.
    const TVec3f centre{float(4 * p.x / around), 0, float(4 * p.z / around)};
    const TVec3f out = Minus(p, centre);
    ASSERT_NEAR(Length(out), 1.5, 1e-5) << v;
    ASSERT_NEAR(Dot(normal, out) / Length(out), 1.0, 1e-5) << v;
  }
  for (std::size_t first = 0; first < torus.Indices.size(); first += 3) {
    const auto a = std::size_t(torus.Indices[first]);
    const auto b = std::size_t(torus.Indices[first + 1]);
    const auto c = std::size_t(torus.Indices[first + 2]);
    // For the first triangle, 0, 49, 1, the edges run roughly along -z and +y, and their cross
    // product points along +x, as vertex 0's normal does. Requiring more than 0 also rejects a
    // triangle without area, whose cross product is zero.
    const TVec3f face = CrossVec3f(Minus(torus.Positions[b], torus.Positions[a]),
                                   Minus(torus.Positions[c], torus.Positions[a]));
    for (const std::size_t corner : {a, b, c})
      ASSERT_GT(Dot(face, torus.Vertices[corner].Normal), 0.0) << "triangle " << first / 3;
  }
}

TEST(Torus, TangentFollowsIncreasingS)
{
  const TglPrimitive torus(TglPrimitive::kTorus);
  // Stops one ring early because each vertex is compared with the same place on the next ring.
  for (int j = 0; j < kSegments; ++j) {
    for (int k = 0; k <= kSegments; ++k) {
      const auto here = std::size_t(kRing * j + k);
      const TVec3f towardNextRing = Minus(torus.Positions[here + kRing], torus.Positions[here]);
      ASSERT_GT(torus.Vertices[here + kRing].TexCoord[0], torus.Vertices[here].TexCoord[0]);
      // Rings are 7.5 degrees apart, so the chord to the next one leaves the tangent by half of
      // that; the cosine of 3.75 degrees is about 0.998, just clear of the bound. A reversed
      // tangent would give about -0.998.
      ASSERT_GT(Dot(torus.Vertices[here].Tangent, towardNextRing) / Length(towardNextRing), 0.99)
          << "j " << j << ", k " << k;
    }
  }
}

TEST(Quad, Vertices)
{
  struct Case {
    TVec3f position;
    float s, t;
  };
  const Case corners[4] = {
      {{-5, 0, -5}, 0, 0}, {{-5, 0, 5}, 0, 1}, {{5, 0, 5}, 1, 1}, {{5, 0, -5}, 1, 0}};
  const TglPrimitive quad(TglPrimitive::kQuad);
  EXPECT_EQ(quad.Kind, 1);
  ASSERT_EQ(quad.Positions.size(), 4u);
  ASSERT_EQ(quad.Vertices.size(), 4u);
  // Four indices, one for each corner in order, not the six that two triangles would take.
  EXPECT_EQ(quad.Indices, (std::vector<std::int32_t>{0, 1, 2, 3}));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TPrimitiveVertex& vertex = quad.Vertices[i];
    ExpectNear(quad.Positions[i], corners[i].position, 0);
    EXPECT_EQ(vertex.TexCoord[0], corners[i].s);
    EXPECT_EQ(vertex.TexCoord[1], corners[i].t);
    ExpectNear(vertex.Normal, {0, 1, 0}, 0);
    ExpectNear(vertex.Tangent, {1, 0, 0}, 0);
    ExpectNear(vertex.Binormal, {0, 0, 1}, 0);
  }
  // Counter-clockwise seen from above.
  const TVec3f face = CrossVec3f(Minus(quad.Positions[1], quad.Positions[0]),
                                 Minus(quad.Positions[2], quad.Positions[0]));
  // The edges (0, 0, 10) and (10, 0, 10) give (0, 100, 0), the same side as the normals.
  EXPECT_GT(face.y, 0.0f);
}

TEST(Primitive, FrameIsRightHandedAndUnit)
{
  for (const std::uint8_t kind : {TglPrimitive::kTorus, TglPrimitive::kQuad}) {
    SCOPED_TRACE(int(kind));
    // A failed ASSERT returns from the enclosing function, here the lambda, so one bad kind
    // doesn't keep the other from being checked.
    [&] {
      const TglPrimitive model(kind);
      // Without this an empty model would pass, as the loop would have nothing to check.
      ASSERT_FALSE(model.Vertices.empty());
      for (std::size_t v = 0; v < model.Vertices.size(); ++v) {
        SCOPED_TRACE(v);
        const TPrimitiveVertex& vertex = model.Vertices[v];
        ASSERT_NEAR(Length(vertex.Tangent), 1.0, 1e-6);
        ASSERT_NEAR(Length(vertex.Binormal), 1.0, 1e-6);
        ASSERT_NEAR(Dot(vertex.Tangent, vertex.Binormal), 0.0, 1e-6);
        // The order of the factors sets the handedness: tangent x binormal would give the opposite
        // normal.
        ExpectNear(CrossVec3f(vertex.Binormal, vertex.Tangent), vertex.Normal, 1e-6);
      }
    }();
  }
}

// A torus of n segments has (n + 1)^2 vertices and 6n^2 indices: 25 and 96 for 4, 4 and 6 for 1.
// 18919 is the first count too many: 6 x 18919^2 = 2147571366 exceeds 2147483647, while 18918
// still fits.
TEST(Primitive, OtherKindsAndSegmentCounts)
{
  struct Case {
    const char* name;
    std::uint8_t kind;
    int segments; // rebuilt with this many for kind 0
    std::size_t vertices, indices;
  };
  const Case cases[] = {
      {"kind 2", 2, 0, 0, 0},
      {"kind 255", 255, 0, 0, 0},
      {"torus of 4 segments", 0, 4, 25, 96},
      {"torus of 1 segment", 0, 1, 4, 6},
      {"torus of no segments", 0, 0, 0, 0},
      {"torus of negative segments", 0, -3, 0, 0},
      // 6 x 18919^2 entries no longer fit a 32-bit count.
      {"torus too fine to count", 0, 18919, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      TglPrimitive model(c.kind);
      // The constructor has already built the torus of 48 segments, so the rows that expect 0 also
      // show that a refused count clears the earlier model.
      if (c.kind == TglPrimitive::kTorus)
        model.BuildTorus(c.segments);
      EXPECT_EQ(model.Kind, c.kind);
      EXPECT_EQ(model.Positions.size(), c.vertices);
      EXPECT_EQ(model.Vertices.size(), c.vertices);
      ASSERT_EQ(model.Indices.size(), c.indices);
      for (const std::int32_t index : model.Indices) {
        // The sign is checked first, since a negative index would turn into a huge one in the cast
        // below.
        ASSERT_GE(index, 0);
        ASSERT_LT(std::size_t(index), c.vertices);
      }
    }();
  }
}

TEST(Primitive, RebuildReplacesTheModel)
{
  TglPrimitive model(TglPrimitive::kTorus);
  model.Build(1);
  EXPECT_EQ(model.Kind, 1);
  // Four, not 2401 + 4: building replaces the lists instead of adding to them.
  EXPECT_EQ(model.Positions.size(), 4u);
  EXPECT_EQ(model.Indices.size(), 4u);
  // A kind without a shape is still recorded, but leaves all three lists empty instead of keeping
  // the quad.
  model.Build(9);
  EXPECT_EQ(model.Kind, 9);
  EXPECT_TRUE(model.Positions.empty());
  EXPECT_TRUE(model.Vertices.empty());
  EXPECT_TRUE(model.Indices.empty());
}
