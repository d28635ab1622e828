#include "geometry/SkyBox.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr float kClearedRadius = 5000.0f;
constexpr std::int32_t kClearedStep = 18;
constexpr float kBuiltRadius = 4.9f; // set by every Build; only the dome uses it

constexpr std::int32_t kCubeDomeCapacity = 9216;
constexpr float kCubeDomeRadius = 5;
constexpr int kHalfCube = 8; // lattice coordinates run from -8 to 8

constexpr float kDegree = 0.017453292f;   // the dome's own rounding of pi / 180
constexpr std::int32_t kDomePhiEnd = 179; // 180 minus 1: the last strip ends at 180

constexpr float kSquareHalfSide = 1.75f;
constexpr float kSquareHeight = 5.4f;
constexpr double kSquareTexScale = 0.00175 * 20.1;

struct CellCorner {
  int outer, inner;
};
// Two triangles per cell, each counter-clockwise seen from outside the mesh;
// which order does so depends on the face's axes.
constexpr CellCorner kOrderA[6] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}};
constexpr CellCorner kOrderB[6] = {{1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};

enum Axis { kX = 0, kY = 1, kZ = 2 };

// A texture coordinate (sign * lattice[axis] + 8) / 16.
struct FaceCoord {
  Axis axis;
  int sign;
};

struct CubeFace {
  Axis fixedAxis;
  int fixedValue;
  Axis outerAxis; // outer loop, always -8 to 7
  Axis innerAxis;
  int innerFirst; // inner loop from here to 7
  const CellCorner* corners;
  FaceCoord s, t;
};

// The side faces cover only their upper half (y >= 0); the top face is whole.
constexpr CubeFace kFaces[5] = {
    {kZ, kHalfCube, kX, kY, 0, kOrderA, {kY, 1}, {kX, 1}},
    {kZ, -kHalfCube, kX, kY, 0, kOrderB, {kY, -1}, {kX, 1}},
    {kX, kHalfCube, kZ, kY, 0, kOrderB, {kZ, 1}, {kY, -1}},
    {kX, -kHalfCube, kZ, kY, 0, kOrderA, {kY, 1}, {kZ, 1}},
    {kY, kHalfCube, kZ, kX, -kHalfCube, kOrderA, {kZ, -1}, {kX, 1}},
};

float faceCoord(FaceCoord coord, const int (&lattice)[3])
{
  return float(coord.sign * lattice[coord.axis] + kHalfCube) / float(2 * kHalfCube);
}

// The dome's angles, shared by the sizing and the loops so that the capacity
// always covers what the loops emit. Only for a positive step.
struct DomeAngles {
  std::vector<std::int32_t> phi, theta;
};

DomeAngles domeAngles(std::int32_t step)
{
  DomeAngles angles;
  // 64-bit sums: a step near the 32-bit limit must end the loops, not wrap.
  for (std::int64_t phi = 0; phi < kDomePhiEnd; phi += step)
    angles.phi.push_back(static_cast<std::int32_t>(phi));
  for (std::int64_t theta = 0; theta < 90; theta += step)
    angles.theta.push_back(static_cast<std::int32_t>(theta));
  for (std::int64_t theta = 270; theta < 360; theta += step)
    angles.theta.push_back(static_cast<std::int32_t>(theta));
  return angles;
}

} // namespace

TSkyBox::TSkyBox() = default;

TSkyBox::~TSkyBox() = default;

void TSkyBox::Clear()
{
  Vertices.clear();
  PlacedVertices.clear();
  // The index list and every count go too, so a following Build of another
  // kind cannot leave Draw or Place walking what an earlier one left behind.
  Indices.clear();
  TexCoords.clear();
  Radius = kClearedRadius;
  Step = kClearedStep;
  Built = false;
  Kind = 0;
  Capacity = 0;
  VertexCount = 0;
  IndexCount = 0;
  PlacedVertexCount = 0;
  PlacedTriangleCount = 0;
}

void TSkyBox::Build(std::int32_t step, std::int32_t kind)
{
  Clear();
  Radius = kBuiltRadius;
  Step = step;
  Kind = kind;

  const auto sizeVertices = [this](std::int32_t capacity) {
    Capacity = capacity;
    Vertices.assign(static_cast<std::size_t>(capacity), TSkyVertex{});
    PlacedVertices.assign(static_cast<std::size_t>(capacity), TSkyVertex{});
    VertexCount = 0;
  };

  switch (kind) {
  case kDome: {
    if (step <= 0)
      return; // with a step of zero or below the loops would never end
    const DomeAngles angles = domeAngles(step);
    const std::size_t emitted = 6 * angles.phi.size() * angles.theta.size();
    const std::int32_t cells = 180 / step;
    // A capacity of (180 / step)^2 x 10 entries, in whole numbers, fits the
    // dome for steps 1 to 36, 45, 60 and 90; for every other step the arrays
    // grow to what the loops emit.
    sizeVertices(std::max(cells * cells * 10, static_cast<std::int32_t>(emitted)));
    for (const std::int32_t phi : angles.phi) {
      for (const std::int32_t theta : angles.theta) {
        AddDomeVertex(phi, theta, 0, 0);
        AddDomeVertex(phi, theta, 0, step);
        AddDomeVertex(phi, theta, step, 0);
        AddDomeVertex(phi, theta, step, 0);
        AddDomeVertex(phi, theta, 0, step);
        AddDomeVertex(phi, theta, step, step);
      }
    }
    break;
  }
  case kCubeDome:
    sizeVertices(kCubeDomeCapacity);
    Indices.assign(kCubeDomeCapacity, 0);
    TexCoords.assign(kCubeDomeCapacity, TTexCoord2f{});
    IndexCount = 0;
    BuildCubeDome();
    break;
  case kSquare: {
    sizeVertices(6);
    // Both triangles, (0, 1, 2) and (3, 4, 5), face down.
    struct Corner {
      float x, z, a, b;
    };
    constexpr float h = kSquareHalfSide;
    constexpr Corner corners[6] = {{-h, -h, 0, 0}, {h, -h, 1, 0},  {h, h, 1, 1},
                                   {-h, h, 0, 1},  {-h, -h, 0, 0}, {h, h, 1, 1}};
    for (const Corner& corner : corners)
      AddSquareVertex(MakeVec3f(corner.x, h, corner.z), corner.a, corner.b);
    break;
  }
  default:
    break; // an unknown kind: built, with nothing to draw or place
  }
  Built = true;
}

std::uint32_t TSkyBox::AddUniqueVertex(float x, float y, float z)
{
  TVec3f point = MakeVec3f(x, y, z);
  NormalizeVec3f(point);
  // Exact comparison: a lattice point shared by two faces is normalised from
  // the same three floats each time, so it comes out bit-identical.
  const auto used = static_cast<std::size_t>(std::max(VertexCount, 0));
  const std::size_t searched = std::min(used, Vertices.size());
  for (std::size_t i = 0; i < searched; ++i) {
    const TSkyVertex& vertex = Vertices[i];
    if (vertex.x == point.x && vertex.y == point.y && vertex.z == point.z)
      return static_cast<std::uint32_t>(i);
  }
  TSkyVertex& added = Vertices.at(used);
  added.x = point.x;
  added.y = point.y;
  added.z = point.z;
  ++VertexCount;
  return static_cast<std::uint32_t>(used);
}

void TSkyBox::AddIndex(std::uint32_t i)
{
  Indices.at(static_cast<std::size_t>(std::max(IndexCount, 0))) = i;
  ++IndexCount;
}

void TSkyBox::SetIndexTexCoord(float s, float t)
{
  if (IndexCount < 1)
    throw std::out_of_range("sky mesh: no index stored to take a texture coordinate");
  TexCoords.at(static_cast<std::size_t>(IndexCount - 1)) = {s, t};
}

void TSkyBox::BuildCubeDome()
{
  // Each lattice point is normalised from the same three floats every time
  // it comes up, so the search finds the vertex its first visit gave it:
  // that answer is kept, and only a point's first visit searches.
  constexpr int kSide = 2 * kHalfCube + 1;
  std::vector<std::int64_t> vertexOf(std::size_t(kSide) * kSide * kSide, -1);
  for (const CubeFace& face : kFaces) {
    for (int outer = -kHalfCube; outer < kHalfCube; ++outer) {
      for (int inner = face.innerFirst; inner < kHalfCube; ++inner) {
        for (int c = 0; c < 6; ++c) {
          int lattice[3] = {};
          lattice[face.fixedAxis] = face.fixedValue;
          lattice[face.outerAxis] = outer + face.corners[c].outer;
          lattice[face.innerAxis] = inner + face.corners[c].inner;
          std::int64_t& known = vertexOf[(std::size_t(lattice[kX] + kHalfCube) * kSide +
                                          std::size_t(lattice[kY] + kHalfCube)) *
                                             kSide +
                                         std::size_t(lattice[kZ] + kHalfCube)];
          if (known < 0)
            known = AddUniqueVertex(float(lattice[kX]), float(lattice[kY]), float(lattice[kZ]));
          AddIndex(std::uint32_t(known));
          SetIndexTexCoord(faceCoord(face.s, lattice), faceCoord(face.t, lattice));
        }
      }
    }
  }
  const auto used = std::min(static_cast<std::size_t>(std::max(VertexCount, 0)), Vertices.size());
  for (std::size_t i = 0; i < used; ++i) {
    TSkyVertex& vertex = Vertices[i];
    const TVec3f scaled = ScaleVec3f(MakeVec3f(vertex.x, vertex.y, vertex.z), kCubeDomeRadius);
    vertex.x = scaled.x;
    vertex.y = scaled.y;
    vertex.z = scaled.z;
  }
}

void TSkyBox::AddDomeVertex(std::int32_t phi, std::int32_t theta, std::int32_t dPhi,
                            std::int32_t dTheta)
{
  const auto alpha = static_cast<float>(std::int64_t(phi) + dPhi);
  const auto beta = static_cast<float>(std::int64_t(theta) + dTheta);
  const float a = alpha * kDegree;
  const float b = beta * kDegree;
  TSkyVertex& vertex = Vertices.at(static_cast<std::size_t>(std::max(VertexCount, 0)));
  vertex.x = Radius * std::cos(a) * std::cos(b);
  vertex.y = Radius * std::sin(a) * std::cos(b) - Radius / 2;
  vertex.z = Radius * std::sin(b);
  vertex.s = alpha / 90;
  vertex.t = beta / 90;
  ++VertexCount;
}

void TSkyBox::AddSquareVertex(TVec3f p, float a, float b)
{
  TSkyVertex& vertex = Vertices.at(static_cast<std::size_t>(std::max(VertexCount, 0)));
  vertex.x = p.x;
  vertex.y = kSquareHeight; // p.y plays no part
  vertex.z = p.z;
  vertex.s = static_cast<float>(a * kSquareTexScale);
  vertex.t = static_cast<float>(b * kSquareTexScale);
  ++VertexCount;
}

void TSkyBox::Place(TVec3f position)
{
  const bool recordsCounts = Kind == kDome || Kind == kSquare;
  if (recordsCounts) {
    PlacedVertexCount = 0;
    PlacedTriangleCount = 0;
  }
  const std::size_t placed = std::min(
      {static_cast<std::size_t>(std::max(Capacity, 0)), Vertices.size(), PlacedVertices.size()});
  for (std::size_t i = 0; i < placed; ++i) {
    const TSkyVertex& vertex = Vertices[i];
    PlacedVertices[i] = {vertex.x + position.x, vertex.y + position.y, vertex.z + position.z,
                         vertex.s, vertex.t};
  }
  if (recordsCounts) {
    PlacedVertexCount = static_cast<std::int32_t>(placed);
    PlacedTriangleCount = PlacedVertexCount / 3;
  }
}
