#include "textures/TgaDecoder.h"

#include "textures/ChannelOrder.h"
#include "textures/LittleEndian.h"

#include <algorithm>

namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint8_t kUncompressed = 2;
constexpr std::uint8_t kRunLength = 10;
constexpr std::size_t kMaxPacketPixels = 128;
constexpr std::uint8_t kRunPacketBit = 0x80;

TgaDecoded refused(TgaRefusal reason)
{
  TgaDecoded decoded;
  decoded.Refusal = reason;
  return decoded;
}

// Writes pixels in stored order into a buffer of padded rows, turning blue,
// green, red (, alpha) into red, green, blue (, alpha).
class PixelWriter {
public:
  PixelWriter(DecodedImage& target, std::size_t bytesPerPixel)
      : pixels(target.Pixels), width(target.Width), pixelBytes(bytesPerPixel),
        rowBytes(PixelRowBytes(target.Width, target.Format))
  {
  }

  void Put(const std::uint8_t* stored)
  {
    std::uint8_t* out = pixels.data() + rowStart + column * pixelBytes;
    out[0] = stored[2];
    out[1] = stored[1];
    out[2] = stored[0];
    if (pixelBytes == 4)
      out[3] = stored[3];
    if (++column == width) {
      column = 0;
      rowStart += rowBytes;
    }
  }

private:
  PixelBuffer& pixels;
  std::size_t width, pixelBytes, rowBytes;
  std::size_t rowStart = 0, column = 0;
};

} // namespace

TgaDecoded DecodeTga(std::span<const std::uint8_t> bytes)
{
  if (bytes.size() < kHeaderBytes)
    return refused(TgaRefusal::ShortHeader);
  const std::uint8_t idLength = bytes[0];
  const std::uint8_t colourMapType = bytes[1];
  const std::uint8_t imageType = bytes[2];
  if (imageType != kUncompressed && imageType != kRunLength)
    return refused(TgaRefusal::ImageType);
  if (colourMapType != 0)
    return refused(TgaRefusal::ColourMap);
  const std::uint16_t width = wordAt(bytes, 12);
  const std::uint16_t height = wordAt(bytes, 14);
  const std::uint8_t depth = bytes[16];
  if (depth != 24 && depth != 32)
    return refused(TgaRefusal::Depth);
  const std::size_t pixelBytes = depth / 8;
  if (bytes.size() < kHeaderBytes + idLength)
    return refused(TgaRefusal::ShortImageId);
  const std::span<const std::uint8_t> data = bytes.subspan(kHeaderBytes + idLength);

  // 64 bits hold 65535 x 65535 x 4. The data must be able to fill the image
  // before the buffer is made, so a header that claims a huge image over a few
  // bytes costs nothing: every packet yields at most 128 pixels and takes at
  // least a header byte and one pixel.
  const std::uint64_t pixelCount = std::uint64_t(width) * height;
  const std::uint64_t leastData =
      imageType == kUncompressed
          ? pixelCount * pixelBytes
          : (pixelCount + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + pixelBytes);
  if (data.size() < leastData)
    return refused(TgaRefusal::ShortPixelData);

  TgaDecoded decoded;
  DecodedImage& image = decoded.Image;
  image.Width = width;
  image.Height = height;
  image.Format = pixelBytes == 4 ? kFormatRGBA : kFormatRGB;
  const std::size_t rowBytes = PixelRowBytes(width, image.Format);
  image.MakePixels();

  if (imageType == kUncompressed) {
    // Whole rows at a time; stored rows have no padding, buffer rows may.
    const std::size_t storedRowBytes = std::size_t(width) * pixelBytes;
    for (std::size_t row = 0; row < height; ++row) {
      const std::uint8_t* stored = data.data() + row * storedRowBytes;
      std::uint8_t* out = image.Pixels.data() + row * rowBytes;
      if (pixelBytes == 4)
        SwapRedBlue32(stored, out, width);
      else
        SwapRedBlue24(stored, out, width);
    }
    return decoded;
  }

  PixelWriter writer(image, pixelBytes);
  std::size_t in = 0;
  std::uint64_t written = 0;
  while (written < pixelCount) {
    if (in >= data.size())
      return refused(TgaRefusal::ShortPixelData);
    const std::uint8_t header = data[in++];
    const std::size_t count = std::min<std::uint64_t>((header & 0x7F) + 1u, pixelCount - written);
    const bool run = (header & kRunPacketBit) != 0;
    const std::size_t packetBytes = run ? pixelBytes : count * pixelBytes;
    if (data.size() - in < packetBytes)
      return refused(TgaRefusal::ShortPixelData);
    for (std::size_t i = 0; i < count; ++i)
      writer.Put(data.data() + in + (run ? 0 : i * pixelBytes));
    in += packetBytes;
    written += count;
  }
  return decoded;
}
