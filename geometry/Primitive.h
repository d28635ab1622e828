#pragma once
// TglPrimitive: a procedurally built model (torus or quad) held in
// client-side vertex arrays. Everything here except Draw is pure; Draw lives
// in GeometryDraw.cpp, the one file of this folder that talks to OpenGL.
#include "geometry/Vectors.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// One entry per vertex besides its position. Draw hands each field to OpenGL
// as its own array with a stride of one whole entry.
struct TPrimitiveVertex {
  float TexCoord[2];
  TVec3f Normal;   // unit, out of the model
  TVec3f Tangent;  // unit, along increasing s
  TVec3f Binormal; // Normal = Binormal x Tangent
};
static_assert(sizeof(TPrimitiveVertex) == 44);
static_assert(std::is_standard_layout_v<TPrimitiveVertex>);
static_assert(offsetof(TPrimitiveVertex, TexCoord) == 0);
static_assert(offsetof(TPrimitiveVertex, Normal) == 8);
static_assert(offsetof(TPrimitiveVertex, Tangent) == 20);
static_assert(offsetof(TPrimitiveVertex, Binormal) == 32);

class TglPrimitive {
public:
  static constexpr std::uint8_t kTorus = 0;
  static constexpr std::uint8_t kQuad = 1;
  static constexpr int kTorusSegments = 48;

  // Builds the model; makes no OpenGL call.
  explicit TglPrimitive(std::uint8_t kind);
  virtual ~TglPrimitive();

  // Replaces the arrays with the model of the given kind; any kind but torus
  // and quad leaves them empty.
  void Build(std::uint8_t kind);
  // A segment count below 1, or one whose index count would not fit a 32-bit
  // signed count, builds nothing.
  void BuildTorus(int Segments);
  void BuildQuad();
  // Needs the current context and GL_TEXTURE0 client-active on entry. Leaves
  // the six client arrays enabled and GL_TEXTURE0 client-active.
  void Draw() const;

  std::uint8_t Kind = 0;
  std::vector<TVec3f> Positions;
  std::vector<TPrimitiveVertex> Vertices; // same index as Positions
  std::vector<std::int32_t> Indices;
};
