#include "textures/BmpDecoder.h"

#include "textures/ChannelOrder.h"
#include "textures/LittleEndian.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kLeastInfoHeaderBytes = 40;
constexpr std::uint16_t kSupportedBitsPerPixel = 24;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint64_t kPaletteEntryBytes = 4;

BmpDecoded refused(BmpRefusal reason)
{
  BmpDecoded decoded;
  decoded.Refusal = reason;
  return decoded;
}

std::uint16_t low16(std::uint64_t value)
{
  return std::uint16_t(value & 0xFFFF);
}

} // namespace

std::uint64_t BmpLayout::PixelBytes() const
{
  return std::uint64_t(PixelRowBytes(Width, kFormatRGB)) * Height;
}

BmpHeaderRead ReadBmpHeader(std::span<const std::uint8_t> headers)
{
  BmpHeaderRead read;
  if (headers.size() < kBmpFileAndInfoHeaderBytes) {
    read.Refusal = BmpRefusal::ShortHeader;
    return read;
  }
  const std::uint32_t infoHeaderBytes = longAt(headers, 14);
  const std::uint32_t width = longAt(headers, 18);
  const auto height = std::int64_t(std::int32_t(longAt(headers, 22)));
  const std::uint16_t bitsPerPixel = wordAt(headers, 28);
  const std::uint32_t compression = longAt(headers, 30);
  const std::uint32_t imageSize = longAt(headers, 34);
  const std::uint32_t coloursUsed = longAt(headers, 46);

  // A smaller info header (OS/2's 12 bytes) lays its fields out differently.
  if (infoHeaderBytes < kLeastInfoHeaderBytes || bitsPerPixel != kSupportedBitsPerPixel ||
      compression != kUncompressed) {
    read.Refusal = BmpRefusal::Unsupported;
    return read;
  }
  BmpLayout& layout = read.Layout;
  // In 64 bits even the most negative height turns over safely.
  layout.TopDown = height < 0;
  layout.Width = low16(width);
  layout.Height = low16(std::uint64_t(layout.TopDown ? -height : height));
  layout.PaletteStart = kFileHeaderBytes + std::uint64_t(infoHeaderBytes);
  layout.PixelStart = layout.PaletteStart + coloursUsed * kPaletteEntryBytes;
  layout.DataBytes = imageSize != 0 ? imageSize : layout.PixelBytes();
  return read;
}

BmpRefusal CheckBmpSize(const BmpLayout& layout, std::uint64_t sourceBytes)
{
  if (sourceBytes < layout.PaletteStart)
    return BmpRefusal::ShortHeader;
  if (sourceBytes < layout.PixelStart)
    return BmpRefusal::ShortPalette;
  // An image size too small for the rows would have them read past its end.
  if (layout.DataBytes < layout.PixelBytes() || sourceBytes - layout.PixelStart < layout.DataBytes)
    return BmpRefusal::ShortPixelData;
  return BmpRefusal::None;
}

BmpDecoded DecodeBmpPixels(const BmpLayout& layout, std::span<const std::uint8_t> pixels)
{
  if (pixels.size() < layout.PixelBytes())
    return refused(BmpRefusal::ShortPixelData);
  BmpDecoded decoded;
  DecodedImage& image = decoded.Image;
  image.Width = layout.Width;
  image.Height = layout.Height;
  image.Format = kFormatRGB;
  image.MakePixels();
  // A bitmap pads each row to a multiple of 4 bytes, which is the buffer's own
  // row layout, so rows of every width copy straight across.
  const std::size_t rowBytes = PixelRowBytes(image.Width, kFormatRGB);
  for (std::size_t row = 0; row < image.Height; ++row) {
    const std::size_t storedRow = layout.TopDown ? image.Height - 1 - row : row;
    // A file's own row padding may hold anything; the buffer's stays zero.
    SwapRedBlue24(pixels.data() + storedRow * rowBytes, image.Pixels.data() + row * rowBytes,
                  image.Width);
  }
  return decoded;
}

BmpDecoded DecodeBmp(std::span<const std::uint8_t> bytes)
{
  const BmpHeaderRead header = ReadBmpHeader(bytes);
  if (header.Refusal != BmpRefusal::None)
    return refused(header.Refusal);
  if (const BmpRefusal tooShort = CheckBmpSize(header.Layout, bytes.size());
      tooShort != BmpRefusal::None)
    return refused(tooShort);
  return DecodeBmpPixels(header.Layout, bytes.subspan(std::size_t(header.Layout.PixelStart)));
}
