/*
 * Builds sky meshes through Build and compares their counts, array sizes, positions, winding and
 * texture coordinates with values worked out by hand or by a second method. Kind 1 is a dome of
 * angle steps, kind 3 a flat square and kind 4 half a cube pushed out onto a sphere. Build has to
 * come before Place, because it sizes the arrays that Place reads and writes; Place then shifts
 * all Capacity entries, not just the VertexCount in use. The later tests rebuild one box several
 * times and call the builder steps directly, to check that no count outruns its array.
 */
#include "geometry/SkyBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <array>
#include <functional>
#include <stdexcept>
#include <limits>
#include <vector>

namespace {

// Length of the vertex, index and texture coordinate arrays after a kind 4 build. It is twice the
// number of index entries in use, 4 x 768 + 1536 = 4608, so half of the index array and most of
// the vertex array stay spare.
constexpr std::size_t kCubeDomeEntries = 9216;
// Index entries per face: 16 x 8 cells on a side face, 16 x 16 on the top,
// six corners each.
constexpr std::size_t kSideFaceEntries = 16 * 8 * 6;
constexpr std::size_t kTopFaceEntries = 16 * 16 * 6;

TSkyBox BuiltSky(std::int32_t step, std::int32_t kind)
{
  TSkyBox sky;
  sky.Build(step, kind);
  return sky;
}

double Length(double x, double y, double z)
{
  return std::sqrt(x * x + y * y + z * z);
}

// Where a lattice point of the half cube ends up: on the sphere of radius 5.
std::array<double, 3> OnSphere(int x, int y, int z)
{
  // The point must not be the origin, which would divide by zero. Points on the cube's surface
  // always have one coordinate of 8 or -8. For example (-7, 0, -8) has length sqrt(113), about
  // 10.630, and lands at about (-3.2925, 0, -3.7629).
  const double length = Length(x, y, z);
  return {5 * x / length, 5 * y / length, 5 * z / length};
}

void ExpectVertexAt(const TSkyVertex& vertex, std::array<double, 3> expected, double tolerance)
{
  EXPECT_NEAR(vertex.x, expected[0], tolerance);
  EXPECT_NEAR(vertex.y, expected[1], tolerance);
  EXPECT_NEAR(vertex.z, expected[2], tolerance);
}

// Every array sized as Capacity says and every count inside its array, so
// that Place and Draw stay within bounds.
void ExpectConsistent(const TSkyBox& sky)
{
  EXPECT_EQ(sky.Vertices.size(), std::size_t(sky.Capacity));
  EXPECT_EQ(sky.PlacedVertices.size(), std::size_t(sky.Capacity));
  EXPECT_GE(sky.VertexCount, 0);
  EXPECT_LE(sky.VertexCount, sky.Capacity);
  EXPECT_GE(sky.IndexCount, 0);
  EXPECT_LE(std::size_t(sky.IndexCount), sky.Indices.size());
  // Texture coordinates run parallel to the indices, one for each corner of a triangle, so a
  // vertex shared by two faces can have different coordinates on each.
  EXPECT_EQ(sky.Indices.size(), sky.TexCoords.size());
  for (int i = 0; i < sky.IndexCount; ++i)
    ASSERT_LT(sky.Indices[i], std::uint32_t(sky.VertexCount)) << "index entry " << i;
}

} // namespace

TEST(SkyBox, CreateAndClearLeaveNothingBuilt)
{
  const TSkyBox fresh;
  TSkyBox cleared = BuiltSky(10, 4);
  // Set by hand because Place leaves this count alone for kind 4. Without it the check for 0 below
  // would pass even if Clear forgot the field.
  cleared.PlacedVertexCount = 5;
  cleared.Clear();
  // The cast gives both pointers the same type, without which the braced list has no single
  // element type and does not compile.
  for (const TSkyBox* sky : {&fresh, static_cast<const TSkyBox*>(&cleared)}) {
    SCOPED_TRACE(sky == &fresh ? "created" : "cleared after kind 4");
    // Radius and Step go back to their starting values rather than to zero. The build above had
    // changed them to 4.9 and 10.
    EXPECT_FLOAT_EQ(sky->Radius, 5000.0f);
    EXPECT_EQ(sky->Step, 18);
    EXPECT_FALSE(sky->Built);
    EXPECT_EQ(sky->Kind, 0);
    EXPECT_EQ(sky->Capacity, 0);
    EXPECT_EQ(sky->VertexCount, 0);
    EXPECT_EQ(sky->IndexCount, 0);
    EXPECT_EQ(sky->PlacedVertexCount, 0);
    EXPECT_EQ(sky->PlacedTriangleCount, 0);
    EXPECT_TRUE(sky->Vertices.empty());
    EXPECT_TRUE(sky->PlacedVertices.empty());
    EXPECT_TRUE(sky->Indices.empty());
    EXPECT_TRUE(sky->TexCoords.empty());
  }
}

TEST(SkyBox, CubeDomeSizesAndFirstTriangles)
{
  const TSkyBox sky = BuiltSky(10, 4);
  EXPECT_TRUE(sky.Built);
  EXPECT_EQ(sky.Kind, 4);
  EXPECT_EQ(sky.Step, 10);
  // The recorded radius is 4.9 although the cube dome's own vertices lie at distance 5, so it
  // cannot be used to check their positions.
  EXPECT_FLOAT_EQ(sky.Radius, 4.9f);
  // Shared lattice points are stored once: the faces add 153 + 153 + 135 + 135 + 225 = 801
  // vertices, far fewer than the 4608 corners that refer to them.
  EXPECT_EQ(sky.VertexCount, 801);
  EXPECT_EQ(sky.IndexCount, 4608);
  EXPECT_EQ(sky.Capacity, 9216);
  EXPECT_EQ(sky.Vertices.size(), kCubeDomeEntries);
  EXPECT_EQ(sky.PlacedVertices.size(), kCubeDomeEntries);
  EXPECT_EQ(sky.Indices.size(), kCubeDomeEntries);
  EXPECT_EQ(sky.TexCoords.size(), kCubeDomeEntries);
  ExpectConsistent(sky);

  // Two cells, one above the other. The first brings in vertices 0 to 3; the second shares the
  // edge from 0 to 3 and adds only 4 and 5. A change in the corner order or in the search for
  // known vertices shows up here first.
  const std::vector<std::uint32_t> firstTwelve(sky.Indices.begin(), sky.Indices.begin() + 12);
  EXPECT_EQ(firstTwelve, (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 2, 4, 0, 3, 5, 4, 3}));

  // Vertex 0 is the lattice point (-8, 1, 8): about (-3.5218, 0.4402, 3.5218).
  ExpectVertexAt(sky.Vertices[0], OnSphere(-8, 1, 8), 1e-5);
  // On this face the values agree with (y + 8) / 16 for s and (x + 8) / 16 for t: y = 1 gives 9 /
  // 16 and x = -8 gives 0.
  EXPECT_FLOAT_EQ(sky.TexCoords[0].s, 0.5625f);
  EXPECT_FLOAT_EQ(sky.TexCoords[0].t, 0.0f);
  // The apex, first used by the top face.
  ExpectVertexAt(sky.Vertices[688], {0, 5, 0}, 1e-6);
}

TEST(SkyBox, CubeDomeVerticesLieOnTheUpperHalfSphere)
{
  const TSkyBox sky = BuiltSky(10, 4);
  // Walks the whole capacity, not just the 801 vertices in use. The 8415 entries after them must
  // still be zero, since Place moves those as well.
  for (std::size_t i = 0; i < kCubeDomeEntries; ++i) {
    SCOPED_TRACE(i);
    const TSkyVertex& v = sky.Vertices[i];
    // Kind 4 keeps its texture coordinates per corner, never in the vertex.
    ASSERT_EQ(v.s, 0.0f);
    ASSERT_EQ(v.t, 0.0f);
    if (i < std::size_t(sky.VertexCount)) {
      ASSERT_NEAR(Length(v.x, v.y, v.z), 5.0, 5e-6);
      ASSERT_GE(v.y, 0.0f);
    } else {
      ASSERT_EQ(Length(v.x, v.y, v.z), 0.0);
    }
  }
}

TEST(SkyBox, CubeDomeTrianglesFaceOutwardWithCoordinatesOnTheSixteenthGrid)
{
  const TSkyBox sky = BuiltSky(10, 4);
  // Three consecutive index entries make one triangle, so the loop moves on by three.
  for (int first = 0; first < sky.IndexCount; first += 3) {
    SCOPED_TRACE(first);
    const TSkyVertex& a = sky.Vertices[sky.Indices[first]];
    const TSkyVertex& b = sky.Vertices[sky.Indices[first + 1]];
    const TSkyVertex& c = sky.Vertices[sky.Indices[first + 2]];
    // Two edges from corner a; their cross product is the face normal, and its direction depends
    // on the order of the corners.
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
    // Counter-clockwise seen from outside: the face normal points away from
    // the origin, the way the centroid does.
    const double outward = normal[0] * (a.x + b.x + c.x) + normal[1] * (a.y + b.y + c.y) +
                           normal[2] * (a.z + b.z + c.z);
    // The sum of the corners points the same way as the centroid, so dividing by three is not
    // needed for the sign. Being strict, the comparison also rejects a triangle of no area, whose
    // normal is zero.
    ASSERT_GT(outward, 0.0);
    for (int corner = first; corner < first + 3; ++corner) {
      for (const float coord : {sky.TexCoords[corner].s, sky.TexCoords[corner].t}) {
        ASSERT_GE(coord, 0.0f);
        ASSERT_LE(coord, 1.0f);
        // Exact comparison is right here: multiplying a float by 16 only changes its exponent, so
        // a true sixteenth such as 0.5625 gives exactly 9.
        ASSERT_EQ(coord * 16, std::round(coord * 16));
      }
    }
  }
}

TEST(SkyBox, EachFaceAddsItsNewVerticesInOrderOfFirstUse)
{
  const TSkyBox sky = BuiltSky(10, 4);
  struct Face {
    const char* name;
    std::size_t entries;
    int newVertices;
    std::array<int, 3> firstLattice; // lattice point of the face's first corner
    TTexCoord2f firstTexCoord;
  };
  // A side face has 17 x 9 = 153 lattice points. The x faces find their two upright edges already
  // made by the z faces and add 15 x 9 = 135. The top finds its whole rim and adds only the inner
  // 15 x 15 = 225. The counts therefore hold only for this order of faces.
  const Face faces[] = {
      {"z = 8", kSideFaceEntries, 153, {-8, 1, 8}, {9.0f / 16, 0}},
      {"z = -8", kSideFaceEntries, 153, {-7, 0, -8}, {8.0f / 16, 1.0f / 16}},
      {"x = 8", kSideFaceEntries, 135, {8, 0, -7}, {1.0f / 16, 8.0f / 16}},
      {"x = -8", kSideFaceEntries, 135, {-8, 1, -8}, {9.0f / 16, 0}},
      {"y = 8", kTopFaceEntries, 225, {-7, 8, -8}, {1, 1.0f / 16}},
  };
  std::size_t first = 0;
  std::uint32_t known = 0; // vertices used so far
  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    // The lambda confines a failed ASSERT to the current face, since ASSERT returns from the
    // function it stands in.
    [&] {
      const std::uint32_t knownBefore = known;
      for (std::size_t i = first; i < first + face.entries; ++i) {
        // A vertex is either one seen before or exactly the next one.
        ASSERT_LE(sky.Indices[i], known) << "entry " << i;
        // For the opening entries 0, 1, 2, 3, 0, 2 known climbs to 4 and then stays, as the last
        // two were seen before.
        if (sky.Indices[i] == known)
          ++known;
      }
      EXPECT_EQ(int(known - knownBefore), face.newVertices);
      // The first corner is not the cell's own origin. On the z = 8 face the first cell starts at
      // (-8, 0) and its first corner is one step up, which gives (-8, 1, 8).
      const auto [x, y, z] = face.firstLattice;
      ExpectVertexAt(sky.Vertices[sky.Indices[first]], OnSphere(x, y, z), 1e-5);
      EXPECT_FLOAT_EQ(sky.TexCoords[first].s, face.firstTexCoord.s);
      EXPECT_FLOAT_EQ(sky.TexCoords[first].t, face.firstTexCoord.t);
      first += face.entries;
    }();
  }
  EXPECT_EQ(first, std::size_t(sky.IndexCount));
  EXPECT_EQ(int(known), sky.VertexCount);
}

TEST(SkyBox, CubeDomeIndexListIsTheSearchForEveryCorner)
{
  // The five faces corner by corner, each corner's lattice point searched
  // among the vertices so far with the builder's own step: the list the
  // build must give, however it gets there.
  struct Face {
    // Axes are numbered 0 for x, 1 for y and 2 for z. The inner loop starts at 0 on the side
    // faces, which rise from y = 0, and at -8 on the top, which spans the full width.
    int fixedAxis, fixedValue, outerAxis, innerAxis, innerFirst;
    bool orderA;
  };
  const Face faces[] = {{2, 8, 0, 1, 0, true},
                        {2, -8, 0, 1, 0, false},
                        {0, 8, 2, 1, 0, false},
                        {0, -8, 2, 1, 0, true},
                        {1, 8, 2, 0, -8, true}};
  // Offsets along the outer and inner axis for a cell's two triangles, which share the diagonal
  // from (0, 1) to (1, 0). The second order runs the other way round, so that opposite faces of
  // the cube both turn outward.
  const int orderA[6][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}};
  const int orderB[6][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
  TSkyBox searched;
  // The array is sized by hand because no Build has run, and AddUniqueVertex throws when there is
  // no room.
  searched.Vertices.assign(kCubeDomeEntries, TSkyVertex{});
  std::vector<std::uint32_t> indices;
  for (const Face& face : faces)
    for (int outer = -8; outer < 8; ++outer)
      for (int inner = face.innerFirst; inner < 8; ++inner)
        for (const auto& corner : face.orderA ? orderA : orderB) {
          // Traced for the first corner: x = -8 + 0, y = 0 + 1 and z fixed at 8 give (-8, 1, 8).
          int lattice[3] = {};
          lattice[face.fixedAxis] = face.fixedValue;
          lattice[face.outerAxis] = outer + corner[0];
          lattice[face.innerAxis] = inner + corner[1];
          indices.push_back(
              searched.AddUniqueVertex(float(lattice[0]), float(lattice[1]), float(lattice[2])));
        }
  ASSERT_EQ(indices.size(), std::size_t(4608));
  EXPECT_EQ(searched.VertexCount, 801);

  const TSkyBox sky = BuiltSky(10, 4);
  ASSERT_EQ(sky.IndexCount, 4608);
  // Only the part in use is compared, as the built array is 9216 entries long.
  const std::vector<std::uint32_t> built(sky.Indices.begin(), sky.Indices.begin() + 4608);
  EXPECT_EQ(built, indices);
  EXPECT_EQ(sky.VertexCount, searched.VertexCount);
}

TEST(SkyBox, CubeDomeIsTheSameMeshForEveryStep)
{
  const TSkyBox reference = BuiltSky(10, 4);
  // Step is recorded but has no say in this mesh, so even 0, a negative step and the largest one
  // must give identical floats. For the dome of kind 1 a step of 0 builds nothing.
  for (const std::int32_t step : {1, 18, 0, -7, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(step);
    const TSkyBox sky = BuiltSky(step, 4);
    EXPECT_EQ(sky.Step, step);
    ASSERT_EQ(sky.VertexCount, reference.VertexCount);
    ASSERT_EQ(sky.IndexCount, reference.IndexCount);
    EXPECT_EQ(sky.Indices, reference.Indices);
    for (std::size_t i = 0; i < kCubeDomeEntries; ++i) {
      ASSERT_EQ(sky.Vertices[i].x, reference.Vertices[i].x) << i;
      ASSERT_EQ(sky.Vertices[i].y, reference.Vertices[i].y) << i;
      ASSERT_EQ(sky.Vertices[i].z, reference.Vertices[i].z) << i;
      ASSERT_EQ(sky.TexCoords[i].s, reference.TexCoords[i].s) << i;
      ASSERT_EQ(sky.TexCoords[i].t, reference.TexCoords[i].t) << i;
    }
  }
}

TEST(SkyBox, SphericalDomeOfStepTen)
{
  TSkyBox sky = BuiltSky(10, 1);
  EXPECT_TRUE(sky.Built);
  EXPECT_FLOAT_EQ(sky.Radius, 4.9f);
  EXPECT_EQ(sky.Capacity, 3240);    // (180 / 10)^2 x 10
  EXPECT_EQ(sky.VertexCount, 1944); // 6 x 18 angles phi x 18 angles theta
  EXPECT_EQ(sky.IndexCount, 0);
  EXPECT_TRUE(sky.Indices.empty());
  ExpectConsistent(sky);

  const TSkyVertex& first = sky.Vertices[0];
  // The dome is a sphere of radius 4.9 lowered by half that radius, so its first vertex sits at y
  // = -2.45.
  ExpectVertexAt(first, {4.9, -2.45, 0}, 1e-6);
  EXPECT_EQ(first.s, 0.0f);
  EXPECT_EQ(first.t, 0.0f);
  // Angles (180, 360): the far pole.
  const TSkyVertex& last = sky.Vertices[1943];
  ExpectVertexAt(last, {-4.9, -2.45, 0}, 1e-5);
  EXPECT_FLOAT_EQ(last.s, 2.0f);
  EXPECT_FLOAT_EQ(last.t, 4.0f);

  for (int i = 0; i < sky.VertexCount; ++i) {
    const TSkyVertex& v = sky.Vertices[i];
    // Adding 2.45 undoes the lowering, which leaves the plain distance from the sphere's centre.
    ASSERT_NEAR(Length(v.x, v.y + 2.45, v.z), 4.9, 1e-5) << i;
    ASSERT_GE(v.y, -2.45f - 1e-5f) << i;
  }

  const TVec3f position{1, -2, 0.5f};
  sky.Place(position);
  // The placed count is the capacity, not the 1944 vertices of the dome, and the triangle count is
  // a third of it: 3240 / 3 = 1080.
  EXPECT_EQ(sky.PlacedVertexCount, 3240);
  EXPECT_EQ(sky.PlacedTriangleCount, 1080);
  // The whole capacity moves, the zero entries past the dome included.
  for (std::size_t i = 0; i < sky.PlacedVertices.size(); ++i) {
    const TSkyVertex& placed = sky.PlacedVertices[i];
    const TSkyVertex& source = sky.Vertices[i];
    ASSERT_EQ(placed.x, source.x + position.x) << i;
    ASSERT_EQ(placed.y, source.y + position.y) << i;
    ASSERT_EQ(placed.z, source.z + position.z) << i;
    ASSERT_EQ(placed.s, source.s) << i;
    ASSERT_EQ(placed.t, source.t) << i;
  }
  // The last entry lies past the dome and was zero, so after the move it holds just the position.
  EXPECT_EQ(sky.PlacedVertices[3239].x, 1.0f);
}

TEST(SkyBox, FlatSquare)
{
  TSkyBox sky = BuiltSky(10, 3);
  EXPECT_TRUE(sky.Built);
  EXPECT_EQ(sky.Capacity, 6);
  EXPECT_EQ(sky.VertexCount, 6);
  EXPECT_EQ(sky.IndexCount, 0);
  ExpectConsistent(sky);
  struct Corner {
    // The a and b values are 0 or 1 and pick the corner of the texture patch; the loop below
    // scales them by 0.035175.
    float x, z, a, b;
  };
  const Corner corners[6] = {{-1.75f, -1.75f, 0, 0}, {1.75f, -1.75f, 1, 0},  {1.75f, 1.75f, 1, 1},
                             {-1.75f, 1.75f, 0, 1},  {-1.75f, -1.75f, 0, 0}, {1.75f, 1.75f, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TSkyVertex& v = sky.Vertices[i];
    EXPECT_FLOAT_EQ(v.x, corners[i].x);
    EXPECT_FLOAT_EQ(v.y, 5.4f);
    EXPECT_FLOAT_EQ(v.z, corners[i].z);
    EXPECT_FLOAT_EQ(v.s, corners[i].a * 0.035175f);
    EXPECT_FLOAT_EQ(v.t, corners[i].b * 0.035175f);
  }
  for (int first : {0, 3}) {
    SCOPED_TRACE(first);
    // For the first triangle the expression below is 0 x 3.5 - 3.5 x 3.5 = -12.25. The second
    // comes to -3.5 x 3.5 - 0 x 0, the same value, so both can be seen from below.
    const TSkyVertex& a = sky.Vertices[first];
    const TSkyVertex& b = sky.Vertices[first + 1];
    const TSkyVertex& c = sky.Vertices[first + 2];
    // y of (b - a) x (c - a): negative when the triangle faces down.
    EXPECT_LT((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z), 0.0f);
  }
  sky.Place(MakeVec3f(0, 0, 0));
  EXPECT_EQ(sky.PlacedVertexCount, 6);
  EXPECT_EQ(sky.PlacedTriangleCount, 2);
}

TEST(SkyBox, PlaceAfterCubeDomeMovesTheWholeCapacityAndKeepsTheCounts)
{
  struct Case {
    const char* name;
    TVec3f position;
  };
  const Case cases[] = {{"origin", {0, 0, 0}}, {"moved", {3, -1.5f, 0.25f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      TSkyBox sky = BuiltSky(10, 4);
      // Only kinds 1 and 3 record counts; whatever stands there stays.
      sky.PlacedVertexCount = 7;
      sky.PlacedTriangleCount = 11;
      sky.Place(c.position);
      EXPECT_EQ(sky.PlacedVertexCount, 7);
      EXPECT_EQ(sky.PlacedTriangleCount, 11);
      ASSERT_EQ(sky.PlacedVertices.size(), kCubeDomeEntries);
      for (std::size_t i = 0; i < kCubeDomeEntries; ++i) {
        const TSkyVertex& placed = sky.PlacedVertices[i];
        const TSkyVertex& source = sky.Vertices[i];
        ASSERT_EQ(placed.x, source.x + c.position.x) << i;
        ASSERT_EQ(placed.y, source.y + c.position.y) << i;
        ASSERT_EQ(placed.z, source.z + c.position.z) << i;
      }
    }();
  }
}

// Steps the dome cannot take with its capacity of (180 / step)^2 x 10 entries, and rebuilds of
// another kind: nothing may stay behind that Place or Draw would walk past.
TEST(SkyBox, BuildsThatMustStayWithinTheirArrays)
{
  // The builds of a case run in order on one box, and only the state after the last is checked.
  struct Build {
    std::int32_t step, kind;
  };
  struct Case {
    const char* name;
    std::vector<Build> builds;
    bool built;
    std::int32_t capacity, vertexCount, indexCount;
  };
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  // Capacity follows the formula in whole numbers, raised to the vertex count where that is
  // larger. Step 90 gives 2 x 2 x 10 = 40 entries for 24 vertices and keeps them; step 100 gives
  // only 10 and is raised to 24. An unknown kind still counts as built, with every array empty.
  const Case cases[] = {
      {"dome, step 0", {{0, 1}}, false, 0, 0, 0},
      {"dome, negative step", {{-10, 1}}, false, 0, 0, 0},
      {"dome, step 90 fits its capacity", {{90, 1}}, true, 40, 24, 0}, // 2 x 2 angles
      // 180 / 37 = 4 in whole numbers gives 160 entries for 5 x (3 + 3) angles: 180 vertices.
      {"dome, step 37", {{37, 1}}, true, 180, 180, 0},
      // phi 0, 100; theta 0, 270: 24 vertices into 10 entries.
      {"dome, step 100", {{100, 1}}, true, 24, 24, 0},
      // phi 0; theta 0, 270: 12 vertices, no entries at all.
      {"dome, step 200", {{200, 1}}, true, 12, 12, 0},
      {"dome, largest step", {{kLargest, 1}}, true, 12, 12, 0},
      {"unknown kind", {{10, 2}}, true, 0, 0, 0},
      {"cube dome, then dome", {{10, 4}, {10, 1}}, true, 3240, 1944, 0},
      {"cube dome, then square", {{10, 4}, {10, 3}}, true, 6, 6, 0},
      {"cube dome, then unknown kind", {{10, 4}, {10, 7}}, true, 0, 0, 0},
      {"cube dome, then dome of step 0", {{10, 4}, {0, 1}}, false, 0, 0, 0},
      {"dome, then cube dome", {{5, 1}, {10, 4}}, true, 9216, 801, 4608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      TSkyBox sky;
      for (const Build& build : c.builds)
        sky.Build(build.step, build.kind);
      EXPECT_EQ(sky.Built, c.built);
      EXPECT_EQ(sky.Capacity, c.capacity);
      EXPECT_EQ(sky.VertexCount, c.vertexCount);
      EXPECT_EQ(sky.IndexCount, c.indexCount);
      ExpectConsistent(sky);
      if (sky.Kind == 1) {
        for (int i = 0; i < sky.VertexCount; ++i) {
          const TSkyVertex& v = sky.Vertices[i];
          ASSERT_NEAR(Length(v.x, v.y + 2.45, v.z), 4.9, 1e-4) << i;
        }
      }
      sky.Place(MakeVec3f(1, 1, 1));
      EXPECT_EQ(sky.PlacedVertices.size(), std::size_t(c.capacity));
      if (sky.Kind == 1 || sky.Kind == 3) {
        // The recorded count must equal the capacity after a rebuild too, or a smaller mesh would
        // be drawn with the count of the larger one before it.
        EXPECT_EQ(sky.PlacedVertexCount, c.capacity);
      }
    }();
  }
}

TEST(SkyBox, BuilderStepsRefuseToWritePastTheirArrays)
{
  struct Case {
    const char* name;
    std::function<void(TSkyBox&)> step;
  };
  const Case cases[] = {
      {"unique vertex", [](TSkyBox& sky) { sky.AddUniqueVertex(1, 2, 3); }},
      {"index", [](TSkyBox& sky) { sky.AddIndex(0); }},
      {"texture coordinate with no index", [](TSkyBox& sky) { sky.SetIndexTexCoord(0, 0); }},
      {"dome vertex", [](TSkyBox& sky) { sky.AddDomeVertex(0, 0, 10, 10); }},
      {"square vertex",
       [](TSkyBox& sky) {
         sky.AddSquareVertex({1, 1, 1}, 0, 1);
       }},
      {"cube dome", [](TSkyBox& sky) { sky.BuildCubeDome(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSkyBox sky; // no arrays yet
    EXPECT_THROW(c.step(sky), std::out_of_range);
    // The counts must not move when a step throws, or they would claim entries that were not
    // written.
    EXPECT_EQ(sky.VertexCount, 0);
    EXPECT_EQ(sky.IndexCount, 0);
  }

  // A full square takes no seventh vertex.
  TSkyBox square;
  // The square ignores the step, so 0 is accepted here although the dome builds nothing with it.
  square.Build(0, TSkyBox::kSquare);
  EXPECT_THROW(square.AddSquareVertex({0, 0, 0}, 0, 0), std::out_of_range);
  EXPECT_EQ(square.VertexCount, 6);
}
