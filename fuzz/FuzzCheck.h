#pragma once
// What every fuzz target asserts besides the sanitizers: a broken promise of
// the reader under test aborts with the promise, so libFuzzer keeps the input.
#include "textures/Textures.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition)                                                                    \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);         \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

namespace fuzzcheck {

// The buffer contract of every reader: a refused image is empty; an accepted
// one holds exactly its padded rows, and the pad bytes are zero.
inline void RequireImageShape(const DecodedImage& image, bool accepted)
{
  if (!accepted) {
    FUZZ_REQUIRE(image.Pixels.empty());
    return;
  }
  FUZZ_REQUIRE(image.Format == kFormatRGB || image.Format == kFormatRGBA);
  const std::size_t rowBytes = PixelRowBytes(image.Width, image.Format);
  FUZZ_REQUIRE(image.Pixels.size() == rowBytes * image.Height);
  const std::size_t usedBytes = std::size_t(image.Width) * (image.Format == kFormatRGBA ? 4 : 3);
  for (std::size_t row = 0; row < image.Height; ++row)
    for (std::size_t pad = usedBytes; pad < rowBytes; ++pad)
      FUZZ_REQUIRE(image.Pixels[row * rowBytes + pad] == 0);
}

// Pixel x of buffer row y, as red, green, blue (, alpha).
inline const std::uint8_t* PixelAt(const DecodedImage& image, std::size_t x, std::size_t y)
{
  const std::size_t pixelBytes = image.Format == kFormatRGBA ? 4 : 3;
  return image.Pixels.data() + y * PixelRowBytes(image.Width, image.Format) + x * pixelBytes;
}

} // namespace fuzzcheck
