#pragma once
// Vector helpers of the geometry units, and TglPrimitive: a procedurally built
// model (torus or quad) held in client-side vertex arrays.
//
// Everything here except TglPrimitive::Draw is pure; Draw lives in
// GeometryDraw.cpp, the one file of this folder that talks to OpenGL.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Handed to OpenGL as a packed vertex array (stride 0), so no padding.
struct TVec3f {
  float x, y, z;
};
static_assert(sizeof(TVec3f) == 12);
static_assert(std::is_standard_layout_v<TVec3f>);

// Angles in degrees. Sine and cosine are rounded to float before use, so equal
// inputs give bit-identical results: the sky mesh merges vertices by exact
// comparison.
TVec3f MakeVec3f(float x, float y, float z);
TVec3f AddVec3f(TVec3f a, TVec3f b);
TVec3f RotateVec3fZ(TVec3f v, float angle); // turns +x toward +y
TVec3f RotateVec3fY(TVec3f v, float angle); // turns +z toward +x
TVec3f CrossVec3f(TVec3f a, TVec3f b);
// Returns the former length; a zero vector is left as it is.
float NormalizeVec3f(TVec3f& v);
TVec3f ScaleVec3f(TVec3f v, float f);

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
