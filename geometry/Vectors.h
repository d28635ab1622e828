#pragma once
// The vector helpers the geometry is built from: pure functions on TVec3f.
#include <type_traits>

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
