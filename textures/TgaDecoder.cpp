/*
 * Decodes TGA bytes into padded rows in red, green, blue (, alpha) order. The steps have a fixed
 * order: ReadTgaHeader accepts the header and fills a TgaLayout, CheckTgaSize holds that layout
 * against the length of the source, and DecodeTgaPixels makes the buffer and fills it. DecodeTga
 * runs them over bytes in memory; a caller with a file can run them itself and read only the pixel
 * data in between. A layout means something only when the Refusal beside it is None.
 */
#include "textures/TgaDecoder.h"

#include "textures/ChannelOrder.h"
#include "textures/LittleEndian.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kUncompressed = 2;
constexpr std::uint8_t kRunLength = 10;
constexpr std::uint64_t kMaxPacketPixels = 128;
constexpr std::uint8_t kRunPacketBit = 0x80;

// Starts from a fresh result, so a refusal halfway through the packets hands back no half-filled
// image.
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
      : pixels(target.Pixels),
        width(target.Width),
        pixelBytes(bytesPerPixel),
        rowBytes(PixelRowBytes(target.Width, target.Format))
  {
  }

  // Does no bounds check: the caller must stop at Width x Height pixels.
  void Put(const std::uint8_t* stored)
  {
    std::uint8_t* out = pixels.data() + rowStart + column * pixelBytes;
    out[0] = stored[2];
    out[1] = stored[1];
    out[2] = stored[0];
    if (pixelBytes == 4)
      out[3] = stored[3];
    // With 3 pixels of 24 bits a row uses 9 of its 12 bytes; the third pixel moves rowStart on by
    // 12, past the padding.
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

// 64 bits hold 65535 x 65535 x 5.
std::uint64_t TgaLayout::LeastDataBytes() const
{
  const std::uint64_t pixelCount = std::uint64_t(Width) * Height;
  if (!RunLength)
    return pixelCount * PixelBytes;
  // Rounds up to whole packets: 300 pixels need (300 + 127) / 128 = 3 packets, which at 24 bits
  // take at least 3 x 4 = 12 bytes.
  return (pixelCount + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + PixelBytes);
}

std::uint64_t TgaLayout::MostDataBytes() const
{
  const std::uint64_t pixelCount = std::uint64_t(Width) * Height;
  return pixelCount * (RunLength ? 1 + PixelBytes : PixelBytes);
}

TgaHeaderRead ReadTgaHeader(std::span<const std::uint8_t> header)
{
  TgaHeaderRead read;
  if (header.size() < kTgaHeaderBytes) {
    read.Refusal = TgaRefusal::ShortHeader;
    return read;
  }
  const std::uint8_t idLength = header[0];
  const std::uint8_t colourMapType = header[1];
  const std::uint8_t imageType = header[2];
  const std::uint8_t depth = header[16];
  if (imageType != kUncompressed && imageType != kRunLength)
    read.Refusal = TgaRefusal::ImageType;
  else if (colourMapType != 0)
    read.Refusal = TgaRefusal::ColourMap;
  else if (depth != 24 && depth != 32)
    read.Refusal = TgaRefusal::Depth;
  if (read.Refusal != TgaRefusal::None)
    return read;
  TgaLayout& layout = read.Layout;
  layout.RunLength = imageType == kRunLength;
  layout.Width = wordAt(header, 12);
  layout.Height = wordAt(header, 14);
  layout.PixelBytes = depth / 8u;
  // No colour map lies in between, as files with one were refused above: an image ID of 5 bytes
  // puts the pixels at 23.
  layout.DataStart = kTgaHeaderBytes + idLength;
  return read;
}

TgaRefusal CheckTgaSize(const TgaLayout& layout, std::uint64_t sourceBytes)
{
  // Must come first, or the unsigned subtraction below could wrap to a huge length.
  if (sourceBytes < layout.DataStart)
    return TgaRefusal::ShortImageId;
  // A header that claims a huge image over a few bytes is refused here,
  // before anything is made for it.
  if (sourceBytes - layout.DataStart < layout.LeastDataBytes())
    return TgaRefusal::ShortPixelData;
  return TgaRefusal::None;
}

TgaDecoded DecodeTgaPixels(const TgaLayout& layout, std::span<const std::uint8_t> data)
{
  // The uncompressed loop below reads without checks of its own and relies on this one.
  if (data.size() < layout.LeastDataBytes())
    return refused(TgaRefusal::ShortPixelData);

  TgaDecoded decoded;
  DecodedImage& image = decoded.Image;
  const std::size_t pixelBytes = layout.PixelBytes;
  image.Width = layout.Width;
  image.Height = layout.Height;
  image.Format = pixelBytes == 4 ? kFormatRGBA : kFormatRGB;
  const std::size_t rowBytes = PixelRowBytes(image.Width, image.Format);
  image.MakePixels();

  if (!layout.RunLength) {
    // Whole rows at a time; stored rows have no padding, buffer rows may.
    const std::size_t storedRowBytes = std::size_t(image.Width) * pixelBytes;
    for (std::size_t row = 0; row < image.Height; ++row) {
      const std::uint8_t* stored = data.data() + row * storedRowBytes;
      std::uint8_t* out = image.Pixels.data() + row * rowBytes;
      if (pixelBytes == 4)
        SwapRedBlue32(stored, out, image.Width);
      else
        SwapRedBlue24(stored, out, image.Width);
    }
    return decoded;
  }

  const std::uint64_t pixelCount = std::uint64_t(image.Width) * image.Height;
  PixelWriter writer(image, pixelBytes);
  std::size_t in = 0;
  std::uint64_t written = 0;
  while (written < pixelCount) {
    if (in >= data.size())
      return refused(TgaRefusal::ShortPixelData);
    const std::uint8_t header = data[in++];
    // A header of 0x84 is a run of 4 + 1 = 5 pixels; with 3 left to write the count is cut to 3,
    // so the writer stays inside the buffer.
    const std::size_t count = std::min<std::uint64_t>((header & 0x7F) + 1u, pixelCount - written);
    const bool run = (header & kRunPacketBit) != 0;
    const std::size_t packetBytes = run ? pixelBytes : count * pixelBytes;
    // Here in is at most data.size(), so the difference cannot wrap.
    if (data.size() - in < packetBytes)
      return refused(TgaRefusal::ShortPixelData);
    for (std::size_t i = 0; i < count; ++i)
      writer.Put(data.data() + in + (run ? 0 : i * pixelBytes));
    in += packetBytes;
    written += count;
  }
  return decoded;
}

TgaDecoded DecodeTga(std::span<const std::uint8_t> bytes)
{
  const TgaHeaderRead header = ReadTgaHeader(bytes);
  if (header.Refusal != TgaRefusal::None)
    return refused(header.Refusal);
  if (const TgaRefusal tooShort = CheckTgaSize(header.Layout, bytes.size());
      tooShort != TgaRefusal::None)
    return refused(tooShort);
  // CheckTgaSize has made sure that DataStart lies within the bytes, as subspan requires.
  return DecodeTgaPixels(header.Layout, bytes.subspan(std::size_t(header.Layout.DataStart)));
}
