#pragma once
// Reading back what the driver holds for a texture.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace texturegl {

inline GLint LevelValue(GLenum target, GLint level, GLenum name)
{
  GLint value = 0;
  glGetTexLevelParameteriv(target, level, name, &value);
  return value;
}

inline GLint ParameterValue(GLenum target, GLenum name)
{
  GLint value = 0;
  glGetTexParameteriv(target, name, &value);
  return value;
}

inline GLint StateValue(GLenum name)
{
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Level 0 of the bound texture with rows packed to 4 bytes, the readers'
// buffer layout; pad bytes stay 0.
inline std::vector<std::uint8_t> Image(GLenum target, GLenum format)
{
  const GLint width = LevelValue(target, 0, GL_TEXTURE_WIDTH);
  const GLint height = target == GL_TEXTURE_1D ? 1 : LevelValue(target, 0, GL_TEXTURE_HEIGHT);
  const std::size_t pixelBytes = format == GL_RGBA ? 4 : 3;
  const std::size_t rowBytes = (std::size_t(width) * pixelBytes + 3) / 4 * 4;
  std::vector<std::uint8_t> pixels(rowBytes * std::size_t(height), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The index of the last mipmap level: log2 of the longer side.
inline GLint LastLevel(GLint width, GLint height)
{
  GLint level = 0;
  for (GLint side = width > height ? width : height; side > 1; side /= 2)
    ++level;
  return level;
}

} // namespace texturegl
