#include "geometry/Primitive.h"

#include <cmath>
#include <limits>

TglPrimitive::TglPrimitive(std::uint8_t kind)
{
  Build(kind);
}

TglPrimitive::~TglPrimitive() = default;

void TglPrimitive::Build(std::uint8_t kind)
{
  // Draw chooses the primitive type from Kind, so it follows the arrays.
  Kind = kind;
  Positions.clear();
  Vertices.clear();
  Indices.clear();
  if (kind == kTorus)
    BuildTorus(kTorusSegments);
  else if (kind == kQuad)
    BuildQuad();
}

void TglPrimitive::BuildTorus(int Segments)
{
  Positions.clear();
  Vertices.clear();
  Indices.clear();
  const std::int64_t n = Segments;
  // The index count goes to glDrawElements as a signed 32-bit count.
  if (n < 1 || 6 * n * n > std::numeric_limits<std::int32_t>::max())
    return;

  const auto ringSize = static_cast<std::size_t>(n + 1);
  Positions.resize(ringSize * ringSize);
  Vertices.resize(ringSize * ringSize);
  Indices.resize(static_cast<std::size_t>(6 * n * n));

  // Ring 0 is the tube's cross-section in the XY plane, centred on (4, 0, 0).
  const TVec3f tubeCentre = MakeVec3f(4, 0, 0);
  for (std::size_t k = 0; k < ringSize; ++k) {
    const auto theta = static_cast<float>(360.0 * double(k) / double(n));
    Positions[k] = AddVec3f(RotateVec3fZ(MakeVec3f(1.5f, 0, 0), theta), tubeCentre);
    TPrimitiveVertex& vertex = Vertices[k];
    vertex.TexCoord[0] = 0;
    vertex.TexCoord[1] = static_cast<float>(double(k) / double(n) * 1.5);
    vertex.Tangent = MakeVec3f(0, 0, -1);
    vertex.Binormal = RotateVec3fZ(MakeVec3f(0, -1, 0), theta);
    vertex.Normal = CrossVec3f(vertex.Binormal, vertex.Tangent);
  }

  // The other rings turn ring 0 about the Y axis; ring n lands on ring 0
  // again but keeps texture coordinates of its own.
  for (std::size_t j = 1; j < ringSize; ++j) {
    const auto phi = static_cast<float>(360.0 * double(j) / double(n));
    const auto s = static_cast<float>(2.0 * double(j) / double(n) * 1.5);
    for (std::size_t k = 0; k < ringSize; ++k) {
      const std::size_t v = ringSize * j + k;
      const TPrimitiveVertex& source = Vertices[k];
      TPrimitiveVertex& vertex = Vertices[v];
      Positions[v] = RotateVec3fY(Positions[k], phi);
      vertex.TexCoord[0] = s;
      vertex.TexCoord[1] = source.TexCoord[1];
      vertex.Tangent = RotateVec3fY(source.Tangent, phi);
      vertex.Binormal = RotateVec3fY(source.Binormal, phi);
      vertex.Normal = RotateVec3fY(source.Normal, phi);
    }
  }

  // Two triangles per cell, counter-clockwise seen from outside.
  const auto cells = static_cast<std::size_t>(n);
  std::size_t entry = 0;
  for (std::size_t j = 0; j < cells; ++j) {
    for (std::size_t k = 0; k < cells; ++k) {
      const auto here = static_cast<std::int32_t>(ringSize * j + k);
      const auto nextRing = static_cast<std::int32_t>(ringSize * (j + 1) + k);
      const std::int32_t cellIndices[6] = {here,     nextRing, here + 1,
                                           here + 1, nextRing, nextRing + 1};
      for (const std::int32_t index : cellIndices)
        Indices[entry++] = index;
    }
  }
}

void TglPrimitive::BuildQuad()
{
  struct Corner {
    float x, z, s, t;
  };
  // Counter-clockwise seen from above; s = (x + 5) / 10, t = (z + 5) / 10.
  constexpr Corner corners[4] = {{-5, -5, 0, 0}, {-5, 5, 0, 1}, {5, 5, 1, 1}, {5, -5, 1, 0}};

  Positions.clear();
  Vertices.clear();
  Indices.clear();
  for (const Corner& corner : corners) {
    Positions.push_back(MakeVec3f(corner.x, 0, corner.z));
    TPrimitiveVertex vertex{};
    vertex.TexCoord[0] = corner.s;
    vertex.TexCoord[1] = corner.t;
    vertex.Normal = MakeVec3f(0, 1, 0);
    vertex.Tangent = MakeVec3f(1, 0, 0);
    vertex.Binormal = MakeVec3f(0, 0, 1);
    Vertices.push_back(vertex);
  }
  Indices = {0, 1, 2, 3};
}
