/*
 * Reads the frame bottom row first into a scratch buffer, then copies the rows out in reverse
 * order; a negative size counts as 0.
 */
#include <epoxy/gl.h>

#include "frame/FrameImage.h"

#include <algorithm>
#include <cstring>

FrameImage ReadFrame(int width, int height)
{
  FrameImage image;
  image.Width = std::max(width, 0);
  image.Height = std::max(height, 0);
  const std::size_t rowBytes = std::size_t(image.Width) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * std::size_t(image.Height));
  // Rows of 4-byte pixels then carry no padding; an alignment of 8 would stretch a 3-pixel row
  // from 12 bytes to 16, past rowBytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.Rgba.resize(bottomUp.size());
  for (std::size_t row = 0; row < std::size_t(image.Height); ++row)
    std::memcpy(image.Rgba.data() + row * rowBytes,
                bottomUp.data() + (std::size_t(image.Height) - 1 - row) * rowBytes, rowBytes);
  return image;
}
