#include "textures/BmpDecoder.h"

#include "textures/ChannelOrder.h"
#include "textures/LittleEndian.h"

#include <cstdlib>

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kLeastInfoHeaderBytes = 40;
constexpr std::uint16_t kSupportedBitsPerPixel = 24;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::int64_t kLargestSide = 65535;
constexpr std::size_t kPaletteEntryBytes = 4;

BmpDecoded refused(BmpRefusal reason)
{
  BmpDecoded decoded;
  decoded.Refusal = reason;
  return decoded;
}

} // namespace

BmpDecoded DecodeBmp(std::span<const std::uint8_t> bytes)
{
  if (bytes.size() < kFileHeaderBytes + kLeastInfoHeaderBytes)
    return refused(BmpRefusal::ShortHeader);
  const std::uint32_t infoHeaderBytes = longAt(bytes, 14);
  const auto width = std::int64_t(std::int32_t(longAt(bytes, 18)));
  const auto height = std::int64_t(std::int32_t(longAt(bytes, 22)));
  const std::uint16_t bitsPerPixel = wordAt(bytes, 28);
  const std::uint32_t compression = longAt(bytes, 30);
  const std::uint32_t imageSize = longAt(bytes, 34);
  const std::uint32_t coloursUsed = longAt(bytes, 46);

  // A smaller info header (OS/2's 12 bytes) lays its fields out differently.
  if (infoHeaderBytes < kLeastInfoHeaderBytes || bitsPerPixel != kSupportedBitsPerPixel ||
      compression != kUncompressed)
    return refused(BmpRefusal::Unsupported);
  // Computed in 64 bits, so even the most negative height turns over safely.
  const std::int64_t rows = std::llabs(height);
  if (width < 1 || width > kLargestSide || rows < 1 || rows > kLargestSide)
    return refused(BmpRefusal::ImageSize);

  const std::uint64_t paletteStart = kFileHeaderBytes + std::uint64_t(infoHeaderBytes);
  if (bytes.size() < paletteStart)
    return refused(BmpRefusal::ShortHeader);
  const std::uint64_t pixelStart = paletteStart + std::uint64_t(coloursUsed) * kPaletteEntryBytes;
  if (bytes.size() < pixelStart)
    return refused(BmpRefusal::ShortPalette);

  // A bitmap pads each row to a multiple of 4 bytes, which is the buffer's own
  // row layout, so rows of every width copy straight across.
  const std::size_t rowBytes = PixelRowBytes(std::uint16_t(width), kFormatRGB);
  const std::uint64_t neededBytes = std::uint64_t(rowBytes) * std::uint64_t(rows);
  const std::uint64_t dataBytes = imageSize != 0 ? imageSize : neededBytes;
  if (dataBytes < neededBytes || bytes.size() - pixelStart < dataBytes)
    return refused(BmpRefusal::ShortPixelData);

  BmpDecoded decoded;
  DecodedImage& image = decoded.Image;
  image.Width = std::uint16_t(width);
  image.Height = std::uint16_t(rows);
  image.Format = kFormatRGB;
  image.MakePixels();
  const std::uint8_t* data = bytes.data() + pixelStart;
  const bool topDown = height < 0;
  for (std::size_t row = 0; row < image.Height; ++row) {
    const std::size_t storedRow = topDown ? image.Height - 1 - row : row;
    // A file's own row padding may hold anything; the buffer's stays zero.
    SwapRedBlue24(data + storedRow * rowBytes, image.Pixels.data() + row * rowBytes,
                  image.Width);
  }
  return decoded;
}
