/*
 * Packs the top rows of an RGBA frame into RGB, has stb encode them as a PNG into a byte vector,
 * and only then writes the file in one call, so a frame that is refused or fails to encode touches
 * no file.
 */
#include "app/Screenshot.h"

#include "os/Files.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void collect(void* context, void* data, int size)
{
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), begin, begin + std::max(size, 0));
}

} // namespace

bool WriteScreenshot(const std::string& fileName, const FrameImage& frame, int rows)
{
  const int height = std::clamp(rows, 0, frame.Height);
  if (frame.Width <= 0 || height <= 0 ||
      frame.Rgba.size() < std::size_t(frame.Width) * std::size_t(frame.Height) * 4)
    return false;
  // The colour channels as they are: alpha is dropped, not composed over a
  // background.
  std::vector<std::uint8_t> rgb(std::size_t(frame.Width) * std::size_t(height) * 3);
  // Both buffers are packed without row padding, so pixel 2 goes from byte 8 to byte 6.
  for (std::size_t pixel = 0; pixel < rgb.size() / 3; ++pixel)
    std::memcpy(&rgb[pixel * 3], &frame.Rgba[pixel * 4], 3);
  std::vector<std::uint8_t> png;
  if (stbi_write_png_to_func(collect, &png, frame.Width, height, 3, rgb.data(), frame.Width * 3) ==
      0)
    return false;
  return WriteWholeFile(fileName, png);
}
