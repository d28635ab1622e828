/*
 * Plain float arithmetic on three-component vectors; both rotations share one degree-based sine
 * and cosine helper, and normalising alone changes its argument in place.
 */
#include "geometry/Vectors.h"

#include <cmath>
#include <numbers>

namespace {

struct SinCos {
  float s, c;
};

// Radians in double; both values rounded to float before any formula uses
// them, which keeps results independent of how the caller's expression is
// evaluated.
SinCos sinCosDegrees(float angle)
{
  const double radians = double(angle) * std::numbers::pi / 180.0;
  return {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians))};
}

} // namespace

TVec3f MakeVec3f(float x, float y, float z)
{
  return {x, y, z};
}

TVec3f AddVec3f(TVec3f a, TVec3f b)
{
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

TVec3f RotateVec3fZ(TVec3f v, float angle)
{
  const SinCos r = sinCosDegrees(angle);
  return {v.x * r.c - v.y * r.s, v.x * r.s + v.y * r.c, v.z};
}

TVec3f RotateVec3fY(TVec3f v, float angle)
{
  const SinCos r = sinCosDegrees(angle);
  // The sine signs are mirrored against the Z rotation: at 90 degrees (4, 0, 0) goes to about (0,
  // 0, -4).
  return {v.x * r.c + v.z * r.s, v.y, -v.x * r.s + v.z * r.c};
}

TVec3f CrossVec3f(TVec3f a, TVec3f b)
{
  // Operand order matters, since swapping a and b negates the result.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float NormalizeVec3f(TVec3f& v)
{
  // Summing in double keeps a component such as 1e30, whose square overflows a float, from giving
  // an infinite length.
  const double squared = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
  const auto length = static_cast<float>(std::sqrt(squared));
  if (length > 0) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
  return length;
}

TVec3f ScaleVec3f(TVec3f v, float f)
{
  return {v.x * f, v.y * f, v.z * f};
}
