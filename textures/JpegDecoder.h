#pragma once
// JPEG bytes into a pixel buffer through libjpeg: full size, floating-point
// inverse DCT, red, green, blue and alpha 255, bottom picture row first.
// No GL, no Qt.
#include "textures/Textures.h"

#include <cstdint>
#include <span>
#include <stdexcept>

enum class JpegRefusal {
  None,
  NotJpeg,     // libjpeg could not read a header from the bytes
  ColourSpace, // CMYK, YCCK or unknown components: only grey, YCbCr and RGB decode
};

struct JpegDecoded {
  DecodedImage Image; // always kFormatRGBA; empty unless Refusal is None
  JpegRefusal Refusal = JpegRefusal::None;
};

// A fatal error that libjpeg met while decoding the picture after its header
// was read; the message is libjpeg's own.
class EJPEG : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// No bytes at all is a picture of 0 x 0 pixels. Warnings (corrupt or truncated
// data that libjpeg can still decode) are ignored. Throws EJPEG.
JpegDecoded DecodeJpeg(std::span<const std::uint8_t> bytes);
