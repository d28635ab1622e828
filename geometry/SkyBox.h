#pragma once
// TSkyBox: the mesh the clouds are drawn on by default. Kind 4 is a hemisphere
// of radius 5 made from the upper half of a subdivided cube; kinds 1 (a dome
// from spherical angles) and 3 (a flat square) fill the vertex array only and
// have nothing to draw.
//
// Everything here except Draw is pure; Draw lives in GeometryDraw.cpp.
#include "geometry/Vectors.h"

#include <cstdint>
#include <vector>

struct TSkyVertex {
  float x, y, z;
  float s, t; // kinds 1 and 3 only; kind 4 keeps its coordinates per corner
};

struct TTexCoord2f {
  float s, t;
};

class TSkyBox {
public:
  static constexpr std::int32_t kDome = 1;
  static constexpr std::int32_t kSquare = 3;
  static constexpr std::int32_t kCubeDome = 4;

  TSkyBox();
  virtual ~TSkyBox();

  // Back to the state after construction: nothing built, every array empty,
  // every count zero.
  void Clear();
  // The dome (kind 1) needs a positive step; with any other step nothing is
  // built and Built stays false. The step plays no part in the other kinds.
  void Build(std::int32_t step, std::int32_t kind);

  // Builder steps. They throw std::out_of_range rather than write past the
  // arrays that Build sized.
  std::uint32_t AddUniqueVertex(float x, float y, float z);
  void AddIndex(std::uint32_t i);
  void SetIndexTexCoord(float s, float t); // of the index stored last
  void BuildCubeDome();
  void AddDomeVertex(std::int32_t phi, std::int32_t theta, std::int32_t dPhi, std::int32_t dTheta);
  void AddSquareVertex(TVec3f p, float a, float b);

  // Copies the whole capacity, entries past VertexCount included, moved by
  // position. Only kinds 1 and 3 record the placed counts.
  void Place(TVec3f position);
  // One glBegin/glEnd pair per triangle of the index list, from Vertices.
  void Draw() const;

  float Radius = 5000.0f;
  std::int32_t Step = 18;
  std::int32_t Kind = 0;
  std::int32_t VertexCount = 0;
  std::int32_t IndexCount = 0;
  std::int32_t Capacity = 0; // length of Vertices and PlacedVertices
  std::vector<TSkyVertex> Vertices;
  std::vector<std::uint32_t> Indices; // three per triangle
  std::vector<TTexCoord2f> TexCoords; // one per entry of Indices
  std::int32_t PlacedVertexCount = 0;
  std::int32_t PlacedTriangleCount = 0;
  bool Built = false;
  std::vector<TSkyVertex> PlacedVertices;
};
