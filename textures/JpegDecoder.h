#pragma once
// JPEG bytes into a pixel buffer through libjpeg: full size, floating-point
// inverse DCT, red, green, blue and alpha 255, bottom picture row first.
// No GL, no Qt.
#include "textures/Textures.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

enum class JpegRefusal {
  None,
  NotJpeg,     // libjpeg could not read a header from the bytes
  ColourSpace, // CMYK, YCCK or unknown components: only grey, YCbCr and RGB decode
  TooLarge,    // a side longer than the caller takes, or more bytes than a texture can be
};

struct JpegDecoded {
  DecodedImage Image; // always kFormatRGBA; empty unless Refusal is None
  JpegRefusal Refusal = JpegRefusal::None;
  // libjpeg warned of corrupt or truncated data and decoded what it could.
  // Such pixels are libjpeg's guesses, and they may differ with how the bytes
  // arrived: libjpeg-turbo reads the picture data along one road while plenty
  // of bytes are at hand and along another while few are, and on some corrupt
  // data the two guess otherwise.
  bool Warned = false;
};

// A fatal error that libjpeg met while decoding the picture after its header
// was read; the message is libjpeg's own.
class EJPEG : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Hands out the compressed bytes in order: fills the front of Into and says
// how many it wrote, 0 once there are no more. It must not throw, since
// libjpeg's frames lie between it and the decoder.
using JpegByteSource = std::function<std::size_t(std::span<std::uint8_t> Into)>;

// A picture with a side longer than LargestSide, or of more bytes than a
// texture can be (ImageFitsTexture), is refused once its header is read,
// before anything is made for it: libjpeg would otherwise fill a huge picture
// from a few bytes, since it decodes a stream that ends early as if the rest
// were grey. The readers take every side the buffer can hold; a smaller
// LargestSide keeps a fuzzer's pictures small. No bytes at all is a picture
// of 0 x 0 pixels. Warnings (corrupt or truncated data that libjpeg can still
// decode) are ignored. Throws EJPEG.
JpegDecoded DecodeJpeg(std::span<const std::uint8_t> bytes,
                       std::uint32_t LargestSide = kLongestImageSide);

// The same over bytes that arrive piece by piece, so that only what the
// picture needs is ever read and held.
JpegDecoded DecodeJpegStream(const JpegByteSource& source,
                             std::uint32_t LargestSide = kLongestImageSide);
