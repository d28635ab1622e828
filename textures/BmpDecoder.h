#pragma once
// Windows bitmap bytes into a pixel buffer: uncompressed 24-bit bitmaps with
// an info header of at least 40 bytes. No GL, no Qt.
#include "textures/Textures.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class BmpRefusal {
  None,
  ShortHeader,    // shorter than the 14-byte file header and the info header
  Unsupported,    // not 24 bits a pixel, compressed, or an info header under 40 bytes
  ShortPalette,   // fewer bytes than 4 x colours used after the info header
  ShortPixelData, // fewer pixel bytes than the rows need, or than the image size says
  TooLarge,       // larger than a texture can be (ImageFitsTexture)
};

// The 14-byte file header and the 40 bytes of the info header that are read.
constexpr std::size_t kBmpFileAndInfoHeaderBytes = 54;

// What the headers say of the image and of where its bytes lie.
struct BmpLayout {
  // The texture's sides: the low 16 bits of the signed fields, of the
  // height's magnitude when it is negative (rows stored top-down).
  std::uint16_t Width = 0, Height = 0;
  bool TopDown = false;
  std::uint64_t PaletteStart = 0; // after the info header, as long as it says it is
  std::uint64_t PixelStart = 0;   // right after the palette, whatever the data offset says
  std::uint64_t DataBytes = 0;    // the pixel data as the image size gives it

  // What the image takes of the pixel data: its rows, each padded to a
  // multiple of 4 bytes as bitmaps store them.
  std::uint64_t PixelBytes() const;
};

struct BmpHeaderRead {
  BmpLayout Layout;
  BmpRefusal Refusal = BmpRefusal::None;
};

// Only the first 54 bytes are looked at.
BmpHeaderRead ReadBmpHeader(std::span<const std::uint8_t> headers);

// ShortHeader, ShortPalette or ShortPixelData when a source of sourceBytes
// bytes in all ends before the info header, the palette or the pixel data the
// image size declares, or when that size is smaller than the rows; None
// otherwise.
BmpRefusal CheckBmpSize(const BmpLayout& layout, std::uint64_t sourceBytes);

struct BmpDecoded {
  DecodedImage Image; // always kFormatRGB; empty unless Refusal is None
  BmpRefusal Refusal = BmpRefusal::None;
};

// Decodes the pixel data from its first byte; bytes after the image's rows are
// ignored. Rows keep the file's order, so the bottom row of a usual
// (bottom-up) bitmap comes first; a top-down bitmap is turned over so that its
// bottom row comes first too.
BmpDecoded DecodeBmpPixels(const BmpLayout& layout, std::span<const std::uint8_t> pixels);

// A whole bitmap held in memory: the three steps above in turn.
BmpDecoded DecodeBmp(std::span<const std::uint8_t> bytes);
