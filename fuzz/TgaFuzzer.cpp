// TGA decoder on arbitrary bytes. Besides the sanitizers, an accepted image is
// checked against a plain second decoding of the same bytes: stored pixels
// one after the other, run-length packets expanded one pixel at a time.
#include "fuzz/FuzzCheck.h"
#include "textures/TgaDecoder.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 18;

// The pixels in stored order, blue, green, red (, alpha) as the file has them;
// empty when the data ends before the image is full.
std::vector<const std::uint8_t*> storedPixels(std::span<const std::uint8_t> data, bool runLength,
                                              std::size_t pixelBytes, std::size_t count)
{
  std::vector<const std::uint8_t*> pixels;
  std::size_t in = 0;
  while (pixels.size() < count) {
    if (!runLength) {
      if (data.size() - in < pixelBytes)
        return {};
      pixels.push_back(data.data() + in);
      in += pixelBytes;
      continue;
    }
    if (in >= data.size())
      return {};
    const std::uint8_t header = data[in++];
    const std::size_t repeat = (header & 0x7Fu) + 1;
    const bool run = (header & 0x80u) != 0;
    for (std::size_t i = 0; i < repeat && pixels.size() < count; ++i) {
      if (data.size() - in < pixelBytes)
        return {};
      pixels.push_back(data.data() + in);
      if (!run)
        in += pixelBytes;
    }
    if (run)
      in += pixelBytes;
  }
  return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::span<const std::uint8_t> bytes(data, size);
  const TgaDecoded decoded = DecodeTga(bytes);
  const bool accepted = decoded.Refusal == TgaRefusal::None;
  fuzzcheck::RequireImageShape(decoded.Image, accepted);

  // A file reader takes no more pixel data than the header's bound; doing so
  // must change nothing.
  const TgaHeaderRead header = ReadTgaHeader(bytes);
  if (header.Refusal == TgaRefusal::None && size >= header.Layout.DataStart) {
    const std::span<const std::uint8_t> pixelData =
        bytes.subspan(std::size_t(header.Layout.DataStart));
    const auto bound =
        std::size_t(std::min<std::uint64_t>(pixelData.size(), header.Layout.MostDataBytes()));
    const TgaDecoded bounded = DecodeTgaPixels(header.Layout, pixelData.first(bound));
    FUZZ_REQUIRE(bounded.Refusal == decoded.Refusal);
    const PixelBuffer& pixels = decoded.Image.Pixels;
    FUZZ_REQUIRE(bounded.Image.Pixels ==
                 std::span<const std::uint8_t>(pixels.data(), pixels.size()));
  }
  if (!accepted)
    return 0;

  FUZZ_REQUIRE(size >= kHeaderBytes);
  const DecodedImage& image = decoded.Image;
  const std::uint8_t imageType = bytes[2];
  const std::uint8_t depth = bytes[16];
  FUZZ_REQUIRE(bytes[1] == 0 && (imageType == 2 || imageType == 10));
  FUZZ_REQUIRE(depth == 24 || depth == 32);
  FUZZ_REQUIRE(image.Format == (depth == 32 ? kFormatRGBA : kFormatRGB));
  FUZZ_REQUIRE(image.Width == (bytes[12] | bytes[13] << 8));
  FUZZ_REQUIRE(image.Height == (bytes[14] | bytes[15] << 8));

  const std::size_t pixelBytes = depth / 8u;
  const std::size_t count = std::size_t(image.Width) * image.Height;
  const auto stored =
      storedPixels(bytes.subspan(kHeaderBytes + bytes[0]), imageType == 10, pixelBytes, count);
  FUZZ_REQUIRE(stored.size() == count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* out = fuzzcheck::PixelAt(image, i % image.Width, i / image.Width);
    FUZZ_REQUIRE(out[0] == stored[i][2] && out[1] == stored[i][1] && out[2] == stored[i][0]);
    if (pixelBytes == 4)
      FUZZ_REQUIRE(out[3] == stored[i][3]);
  }
  return 0;
}
