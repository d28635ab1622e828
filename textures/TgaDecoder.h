#pragma once
// TGA bytes into a pixel buffer: true-colour images, uncompressed (type 2) or
// run-length encoded (type 10), 24 or 32 bits a pixel. No GL, no Qt.
#include "textures/Textures.h"

#include <cstdint>
#include <span>

enum class TgaRefusal {
  None,
  ShortHeader,    // fewer than the 18 header bytes
  ImageType,      // neither 2 nor 10
  ColourMap,      // colour-map type is not 0
  Depth,          // neither 24 nor 32 bits a pixel
  ShortImageId,   // the image ID runs past the end of the bytes
  ShortPixelData, // too few pixel bytes, or the packets end before the image is full
};

struct TgaDecoded {
  DecodedImage Image; // empty unless Refusal is None
  TgaRefusal Refusal = TgaRefusal::None;
};

// The first stored row becomes buffer row 0 whatever the descriptor's origin
// bits say; bytes after the pixel data are ignored. Run-length packets run on
// across row ends, and one that would pass the last pixel is cut there.
TgaDecoded DecodeTga(std::span<const std::uint8_t> bytes);
