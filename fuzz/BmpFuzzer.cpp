// BMP decoder on arbitrary bytes. An accepted image is compared with the file
// read directly: 4-byte-aligned blue, green, red rows right after the
// palette, bottom row first once a top-down file is turned over.
#include "fuzz/FuzzCheck.h"
#include "textures/BmpDecoder.h"

#include <span>

namespace {

std::uint32_t longAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
  return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
         std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::span<const std::uint8_t> bytes(data, size);
  const BmpDecoded decoded = DecodeBmp(bytes);
  const bool accepted = decoded.Refusal == BmpRefusal::None;
  fuzzcheck::RequireImageShape(decoded.Image, accepted);
  if (!accepted)
    return 0;

  const DecodedImage& image = decoded.Image;
  FUZZ_REQUIRE(image.Format == kFormatRGB);
  // The sides are the low 16 bits of the fields, of the height's magnitude
  // when it is negative.
  const auto height = std::int64_t(std::int32_t(longAt(bytes, 22)));
  FUZZ_REQUIRE((longAt(bytes, 18) & 0xFFFF) == image.Width);
  FUZZ_REQUIRE(((height < 0 ? -height : height) & 0xFFFF) == image.Height);

  const std::uint64_t pixelStart =
      14 + std::uint64_t(longAt(bytes, 14)) + 4 * std::uint64_t(longAt(bytes, 46));
  const std::size_t rowBytes = PixelRowBytes(image.Width, kFormatRGB);
  FUZZ_REQUIRE(pixelStart + std::uint64_t(rowBytes) * image.Height <= size);
  for (std::size_t y = 0; y < image.Height; ++y) {
    const std::size_t storedRow = height < 0 ? image.Height - 1 - y : y;
    for (std::size_t x = 0; x < image.Width; ++x) {
      const std::uint8_t* in = data + pixelStart + storedRow * rowBytes + x * 3;
      const std::uint8_t* out = fuzzcheck::PixelAt(image, x, y);
      FUZZ_REQUIRE(out[0] == in[2] && out[1] == in[1] && out[2] == in[0]);
    }
  }
  return 0;
}
