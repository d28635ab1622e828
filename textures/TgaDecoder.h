#pragma once
// TGA bytes into a pixel buffer: true-colour images, uncompressed (type 2) or
// run-length encoded (type 10), 24 or 32 bits a pixel. No GL, no Qt.
#include "textures/Textures.h"

#include <cstddef>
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
  TooLarge,       // larger than a texture can be (ImageFitsTexture)
};

constexpr std::size_t kTgaHeaderBytes = 18;

// What the header says of the image and of the bytes that follow it.
struct TgaLayout {
  bool RunLength = false; // image type 10
  std::uint16_t Width = 0, Height = 0;
  std::size_t PixelBytes = 3;  // 3 or 4
  std::uint64_t DataStart = 0; // the header and the image ID come before

  // The pixel data is no shorter than this: all the pixels uncompressed, or
  // one header byte and one pixel for every 128 pixels packed.
  std::uint64_t LeastDataBytes() const;
  // Nor can any of it beyond this be used: all the pixels uncompressed, or a
  // header byte and a pixel for every pixel packed.
  std::uint64_t MostDataBytes() const;
};

struct TgaHeaderRead {
  TgaLayout Layout;
  TgaRefusal Refusal = TgaRefusal::None;
};

// Checks the header in the order the messages come: image type, colour map,
// depth. Only the first 18 bytes are looked at.
TgaHeaderRead ReadTgaHeader(std::span<const std::uint8_t> header);

// ShortImageId or ShortPixelData when a source of sourceBytes bytes in all
// cannot hold the image ID or the least pixel data; None otherwise.
TgaRefusal CheckTgaSize(const TgaLayout& layout, std::uint64_t sourceBytes);

struct TgaDecoded {
  DecodedImage Image; // empty unless Refusal is None
  TgaRefusal Refusal = TgaRefusal::None;
};

// Decodes the pixel data that follows the image ID; bytes after what the image
// needs are ignored. The first stored row becomes buffer row 0 whatever the
// descriptor's origin bits say. Run-length packets run on across row ends,
// and one that would pass the last pixel is cut there.
TgaDecoded DecodeTgaPixels(const TgaLayout& layout, std::span<const std::uint8_t> data);

// A whole TGA held in memory: the three steps above in turn.
TgaDecoded DecodeTga(std::span<const std::uint8_t> bytes);
