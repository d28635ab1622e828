#pragma once
// Windows bitmap bytes into a pixel buffer: uncompressed 24-bit bitmaps with
// an info header of at least 40 bytes. No GL, no Qt.
#include "textures/Textures.h"

#include <cstdint>
#include <span>

enum class BmpRefusal {
  None,
  ShortHeader,    // shorter than the 14-byte file header and the info header
  Unsupported,    // not 24 bits a pixel, compressed, or an info header under 40 bytes
  ImageSize,      // width or height 0, negative width, or a side above 65535
  ShortPalette,   // fewer bytes than 4 x colours used after the info header
  ShortPixelData, // fewer pixel bytes than the rows need, or than the image size says
};

struct BmpDecoded {
  DecodedImage Image; // always kFormatRGB; empty unless Refusal is None
  BmpRefusal Refusal = BmpRefusal::None;
};

// The pixel data is taken right after the palette, whatever the data offset
// field says. Rows keep the file's order, so the bottom row of a usual
// (bottom-up) bitmap comes first; a top-down bitmap (negative height) is
// turned over so that its bottom row comes first too.
BmpDecoded DecodeBmp(std::span<const std::uint8_t> bytes);
