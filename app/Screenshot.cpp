#include "app/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstring>

bool WriteScreenshot(const std::string& fileName, const FrameImage& frame, int rows)
{
  const int height = std::clamp(rows, 0, frame.Height);
  if (frame.Width <= 0 || height <= 0 ||
      frame.Rgba.size() < std::size_t(frame.Width) * std::size_t(frame.Height) * 4)
    return false;
  // libpng's simplified interface: no error jumps to catch, and the file is
  // removed again when writing it fails.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.Width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // The colour channels as they are: alpha is dropped, not composed over a
  // background.
  std::vector<std::uint8_t> rgb(std::size_t(frame.Width) * std::size_t(height) * 3);
  for (std::size_t pixel = 0; pixel < rgb.size() / 3; ++pixel)
    std::memcpy(&rgb[pixel * 3], &frame.Rgba[pixel * 4], 3);
  const bool written =
      png_image_write_to_file(&image, fileName.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}
