#pragma once
// Image files into OpenGL textures. OpenGL enums and names are passed as
// 32-bit unsigned values so that callers need no GL header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "textures/PixelBuffer.h"

// Picks the reader by the extension (".BMP", ".JPG", ".TGA", any case);
// any other name loads nothing and says nothing.
void LoadTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                 std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);

// Each reader shows its own message box on failure, leaves Texture as it was
// and returns false; a file that is no regular file counts as missing. Two
// failures raise instead, through LoadTexture: a TGA file that exists but
// cannot be opened, or whose 18-byte header cannot be read, raises
// EInOutError, and a JPEG that libjpeg gives up on after its header raises
// EJPEG.
bool LoadTGATexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);
bool LoadBMPTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);
bool LoadJPGTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);

// Uploads a pixel buffer (rows 4-byte aligned, first row = texture row 0) and
// returns the new texture name.
std::uint32_t CreateTexture(std::uint16_t Width, std::uint16_t Height, std::uint32_t Format,
                            const std::uint8_t* Data, std::uint32_t MagFilter,
                            std::uint32_t MinFilter, bool Compress);

// The sides of every pixel buffer are 16-bit.
constexpr std::uint32_t kLongestImageSide = 65535;

// GLU works out an image's size in bytes in a 32-bit int when it builds the
// mipmaps, and goes past its buffers beyond this.
constexpr std::uint64_t kLargestImageBytes = (std::uint64_t(1) << 31) - 1;

// Whether an image of these sides can become a texture: no more bytes than GLU
// can count. A side longer than the driver takes is no reason to refuse one:
// GLU scales the image down to what the driver takes before it builds the
// mipmaps. Pure; the readers ask it before they make the image's buffer.
constexpr bool ImageFitsTexture(std::uint32_t width, std::uint32_t height,
                                std::uint32_t bytesPerPixel)
{
  return std::uint64_t(width) * height * bytesPerPixel <= kLargestImageBytes;
}

// --- The pixel buffer every reader hands to CreateTexture ---------------------

// GL_RGB and GL_RGBA, named here so that the pure decoders need no GL header.
constexpr std::uint32_t kFormatRGB = 0x1907;
constexpr std::uint32_t kFormatRGBA = 0x1908;

// Bytes from the start of one row to the next. OpenGL's default unpack
// alignment is 4, so 24-bit rows are padded up to a multiple of 4; the pad
// bytes are zero. 32-bit rows never need padding.
constexpr std::size_t PixelRowBytes(std::uint16_t width, std::uint32_t format)
{
  const std::size_t bytes = std::size_t(width) * (format == kFormatRGBA ? 4 : 3);
  return (bytes + 3) / 4 * 4;
}

// Channels are 8 bits in red, green, blue (, alpha) order; the first row of
// Pixels becomes texture row 0. Pixels holds PixelRowBytes(Width, Format) *
// Height bytes.
struct DecodedImage {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint32_t Format = kFormatRGB;
  PixelBuffer Pixels;

  // Makes Pixels for Width x Height in Format with the row padding zeroed; the
  // caller writes every pixel.
  void MakePixels()
  {
    const std::size_t rowBytes = PixelRowBytes(Width, Format);
    const std::size_t usedBytes = std::size_t(Width) * (Format == kFormatRGBA ? 4 : 3);
    Pixels = PixelBuffer(rowBytes * Height);
    if (usedBytes != rowBytes)
      for (std::size_t row = 0; row < Height; ++row)
        std::fill(Pixels.data() + row * rowBytes + usedBytes, Pixels.data() + (row + 1) * rowBytes,
                  std::uint8_t(0));
  }
};
