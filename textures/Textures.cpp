/*
 * Turns BMP, JPG and TGA images, from files or resources, into OpenGL textures. Each public loader
 * hands its arguments to a reader, which gets the bytes, has them decoded and returns an empty
 * Outcome or the text and caption of a failure; reported makes a message box and a bool of it. TGA
 * and BMP files go header first, so that size checks come before the pixel buffer, while JPG files
 * are streamed to the decoder. The readers pass Texture on only to upload, after the last check,
 * so a failure leaves it alone. CreateTexture needs a current context.
 */
#include "textures/Textures.h"

#include "core/Dialogs.h"
#include "core/Errors.h"
#include "os/Files.h"
#include "core/AsciiText.h"
#include "textures/Resources.h"
#include "textures/BmpDecoder.h"
#include "textures/JpegDecoder.h"
#include "textures/TgaDecoder.h"

#include <epoxy/gl.h>

#include "core/Glu.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

namespace {

// What a reader shows when it gives up.
struct Failure {
  std::string text;
  std::string caption;
};
using Outcome = std::optional<Failure>;

std::string quoted(const std::string& fileName)
{
  return "\"" + fileName + "\"";
}

void upload(const DecodedImage& image, std::uint32_t& texture, std::uint32_t magFilter,
            std::uint32_t minFilter, bool compress)
{
  texture = CreateTexture(image.Width, image.Height, image.Format, image.Pixels.data(), magFilter,
                          minFilter, compress);
}

// The readers do their work in these functions, so that the source bytes, the
// file and the pixel buffer are gone by the time a caller shows the failure.

Outcome tgaRefused(TgaRefusal refusal, const std::string& fileName, bool fromResource)
{
  const std::string couldNotLoad = "Couldn't load " + quoted(fileName) + ". ";
  switch (refusal) {
  case TgaRefusal::None:
    return std::nullopt;
  case TgaRefusal::ImageType:
    return Failure{couldNotLoad + "Only 24 and 32bit TGA supported.", "TGA File Error"};
  case TgaRefusal::ColourMap:
    return Failure{couldNotLoad + "Colormapped TGA files not supported.", "TGA File Error"};
  case TgaRefusal::Depth:
    return Failure{couldNotLoad + "Only 24 and 32 bit TGA files supported.", "TGA File Error"};
  case TgaRefusal::TooLarge:
    return Failure{couldNotLoad + "The image is larger than a texture can be.", "TGA File Error"};
  case TgaRefusal::ShortHeader:
  case TgaRefusal::ShortImageId:
  case TgaRefusal::ShortPixelData:
    break;
  }
  // "BMP Unit" is the caption of the TGA reader's resource failures too, as
  // the reader has always shown it; it is not a slip.
  if (fromResource)
    return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
  return Failure{"Couldn't read file " + quoted(fileName) + ".", "TGA File Error"};
}

// Reads only what the header says the image can use, so bytes after it (a
// footer, or gigabytes of anything) are never read.
TgaDecoded readTgaFile(const std::string& fileName, bool& missing)
{
  // A missing file goes back with Refusal None and an empty image, so the caller must look at
  // missing before the refusal.
  TgaDecoded decoded;
  const RegularFile file(fileName);
  missing = file.State() == RegularFile::Opening::Missing;
  if (missing)
    return decoded;
  // A file that is there but cannot be opened, or is shorter than the header,
  // raises its input/output error to the caller.
  if (file.State() == RegularFile::Opening::Unopenable)
    throw EInOutError(file.Error());
  std::array<std::uint8_t, kTgaHeaderBytes> header{};
  if (const int error = file.ReadExactly(0, header); error != 0)
    throw EInOutError(error);

  const TgaHeaderRead read = ReadTgaHeader(header);
  decoded.Refusal = read.Refusal;
  // From here each check runs only while nothing has been refused, so the first reason found is
  // the one shown.
  if (decoded.Refusal == TgaRefusal::None &&
      !ImageFitsTexture(read.Layout.Width, read.Layout.Height,
                        std::uint32_t(read.Layout.PixelBytes)))
    decoded.Refusal = TgaRefusal::TooLarge;
  // Past this check the file is known to reach DataStart, so the subtraction below cannot wrap.
  if (decoded.Refusal == TgaRefusal::None)
    decoded.Refusal = CheckTgaSize(read.Layout, file.Size());
  if (decoded.Refusal != TgaRefusal::None)
    return decoded;
  const TgaLayout& layout = read.Layout;
  // For 256 x 256 pixels of 32 bits, uncompressed and without an image ID, a file of 262,188 bytes
  // has 262,170 after the header; the image can use 262,144, so the last 26 stay unread. Packed,
  // the limit would be 327,680 bytes and the file's own remainder would be taken.
  PixelBuffer data(std::size_t(std::min(file.Size() - layout.DataStart, layout.MostDataBytes())));
  if (file.ReadExactly(layout.DataStart, std::span(data.data(), data.size())) != 0) {
    decoded.Refusal = TgaRefusal::ShortPixelData;
    return decoded;
  }
  // Packed data can still be refused here, since its packets may run out before the image is full.
  return DecodeTgaPixels(layout, std::span(data.data(), data.size()));
}

Outcome readTga(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  TgaDecoded decoded;
  if (fromResource) {
    ResourceLookup resource = LookUpResource("TGA", ResourceNameOf(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "TGA Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
    decoded = DecodeTga(resource.bytes);
  } else {
    bool missing = false;
    decoded = readTgaFile(fileName, missing);
    if (missing)
      return Failure{"File not found  - " + fileName, "TGA Texture"};
  }
  if (decoded.Refusal != TgaRefusal::None)
    return tgaRefused(decoded.Refusal, fileName, fromResource);
  upload(decoded.Image, texture, magFilter, minFilter, compress);
  return std::nullopt;
}

Outcome bmpRefused(BmpRefusal refusal, const std::string& fileName, bool fromResource)
{
  // The default is the text for short pixel data; a short header or palette replaces it below.
  // Only files show it, as a resource has one text for all three.
  const char* readFailure = "Error reading bitmap data";
  switch (refusal) {
  case BmpRefusal::None:
    return std::nullopt;
  case BmpRefusal::Unsupported:
    return Failure{"Error reading bitmap: only uncompressed 24 bit bitmaps are supported",
                   "BMP Unit"};
  case BmpRefusal::TooLarge:
    return Failure{"Error reading bitmap: the image is larger than a texture can be", "BMP Unit"};
  case BmpRefusal::ShortHeader:
    readFailure = "Error reading bitmap header";
    break;
  case BmpRefusal::ShortPalette:
    readFailure = "Error reading palette";
    break;
  case BmpRefusal::ShortPixelData:
    break;
  }
  if (fromResource)
    return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
  return Failure{readFailure, "BMP Unit"};
}

// Reads the headers and then only the rows the image needs: the palette is
// never used, and bytes after the rows never read.
BmpDecoded readBmpFile(const RegularFile& file)
{
  BmpDecoded decoded;
  std::array<std::uint8_t, kBmpFileAndInfoHeaderBytes> headers{};
  // Unlike in the TGA reader, a file too short for its headers is refused here and shown in a
  // message box, not raised as an error.
  if (file.ReadExactly(0, headers) != 0) {
    decoded.Refusal = BmpRefusal::ShortHeader;
    return decoded;
  }
  const BmpHeaderRead read = ReadBmpHeader(headers);
  decoded.Refusal = read.Refusal;
  // Three bytes a pixel, since only 24 bit bitmaps are supported. A square of 26754 pixels a side
  // needs 2,147,329,548 bytes and fits; 26755 a side is too large.
  if (decoded.Refusal == BmpRefusal::None &&
      !ImageFitsTexture(read.Layout.Width, read.Layout.Height, 3))
    decoded.Refusal = BmpRefusal::TooLarge;
  if (decoded.Refusal == BmpRefusal::None)
    decoded.Refusal = CheckBmpSize(read.Layout, file.Size());
  if (decoded.Refusal != BmpRefusal::None)
    return decoded;
  const BmpLayout& layout = read.Layout;
  PixelBuffer pixels(std::size_t(layout.PixelBytes()));
  if (file.ReadExactly(layout.PixelStart, std::span(pixels.data(), pixels.size())) != 0) {
    decoded.Refusal = BmpRefusal::ShortPixelData;
    return decoded;
  }
  return DecodeBmpPixels(layout, std::span(pixels.data(), pixels.size()));
}

Outcome readBmp(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  BmpDecoded decoded;
  if (fromResource) {
    ResourceLookup resource = LookUpResource("BMP", ResourceNameOf(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "BMP Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
    decoded = DecodeBmp(resource.bytes);
  } else {
    const RegularFile file(fileName);
    if (!file.IsOpen())
      return Failure{"Error opening " + fileName, "BMP Unit"};
    decoded = readBmpFile(file);
  }
  if (decoded.Refusal != BmpRefusal::None)
    return bmpRefused(decoded.Refusal, fileName, fromResource);
  upload(decoded.Image, texture, magFilter, minFilter, compress);
  return std::nullopt;
}

Outcome readJpg(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  // The JPG reader's load failures are captioned "BMP Unit" as well, on
  // purpose.
  const Failure couldNotLoad =
      fromResource ? Failure{"Couldn't load JPG Resource - " + quoted(fileName), "BMP Unit"}
                   : Failure{"Couldn't load JPG - " + quoted(fileName), "BMP Unit"};
  // A decode error after the header raises EJPEG to the caller.
  JpegDecoded decoded;
  if (fromResource) {
    ResourceLookup resource = LookUpResource("JPEG", ResourceNameOf(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "JPG Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return couldNotLoad;
    decoded = DecodeJpeg(resource.bytes);
  } else {
    const RegularFile file(fileName);
    if (!file.IsOpen())
      return couldNotLoad;
    // libjpeg takes the bytes as it needs them and stops at the end of the
    // picture, so only the picture is ever read.
    std::uint64_t offset = 0;
    // Keeps the read error for the checks after the decode: the decoder only sees a source that
    // gives no more bytes, not the cause.
    int readError = 0;
    const JpegByteSource source = [&](std::span<std::uint8_t> into) -> std::size_t {
      if (readError != 0)
        return 0;
      // A read may give fewer bytes than asked for, so offset moves by the count received: 1000
      // bytes out of 4096 put the next read at 1000. Bytes that come along with an error are still
      // passed on.
      const RegularFile::Chunk chunk = file.ReadAt(offset, into);
      offset += chunk.Count;
      readError = chunk.Error;
      return chunk.Count;
    };
    try {
      decoded = DecodeJpegStream(source);
    } catch (const EJPEG&) {
      // The data the decoder choked on was never the file's.
      if (readError != 0)
        return couldNotLoad;
      // The file was read without error, so the JPEG data itself is bad and the same exception
      // goes on to the caller.
      throw;
    }
    // The decoder may also finish normally after a failed read, so the error is looked at again
    // before the picture is used.
    if (readError != 0)
      return couldNotLoad;
  }
  if (decoded.Refusal != JpegRefusal::None)
    return couldNotLoad;
  upload(decoded.Image, texture, magFilter, minFilter, compress);
  return std::nullopt;
}

bool reported(const Outcome& outcome)
{
  if (!outcome)
    return true;
  ShowMessageBox(outcome->text, outcome->caption, MessageIcon::None);
  return false;
}

} // namespace

// The loaders' results are dropped here, so beyond the message box a caller can tell a failure
// only by Texture keeping its old value.
void LoadTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                 std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress)
{
  // A name shorter than four characters is taken whole, and so never matches.
  const std::string extension =
      AsciiUpper(FileName.size() >= 4 ? FileName.substr(FileName.size() - 4) : FileName);
  // The comparison needs the dot as well: "wall.Jpg" gives ".JPG" and matches, while "wall.jpeg"
  // gives "JPEG" and loads nothing.
  if (extension == ".BMP")
    LoadBMPTexture(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress);
  else if (extension == ".JPG")
    LoadJPGTexture(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress);
  else if (extension == ".TGA")
    LoadTGATexture(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress);
}

bool LoadTGATexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress)
{
  return reported(readTga(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress));
}

bool LoadBMPTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress)
{
  return reported(readBmp(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress));
}

bool LoadJPGTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress)
{
  return reported(readJpg(FileName, Texture, LoadFromResource, MagFilter, MinFilter, Compress));
}

// The height chooses the target: more than one row makes a 2D texture, exactly one row a 1D
// texture, and with no rows the name comes back without any image. A texture that gets an image is
// left bound, with its target enabled.
std::uint32_t CreateTexture(std::uint16_t Width, std::uint16_t Height, std::uint32_t Format,
                            const std::uint8_t* Data, std::uint32_t MagFilter,
                            std::uint32_t MinFilter, bool Compress)
{
  // Both targets go off first so that only the one belonging to the new texture is on afterwards;
  // a 2D target left enabled would take precedence over a 1D texture.
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (Height > 1) {
    // Anything but GL_RGBA counts as GL_RGB in this branch. Compress only asks for a compressed
    // format in general; the driver picks which.
    const bool alpha = Format == GL_RGBA;
    const GLenum dataFormat = alpha ? GL_RGBA : GL_RGB;
    const GLint internalFormat = Compress ? (alpha ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB)
                                          : (alpha ? GL_RGBA8 : GL_RGB8);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
    // Rows are read with OpenGL's default alignment of 4, so an RGB row of 3 pixels takes 12 bytes
    // of Data, not 9. The mipmap levels built here are what the mipmapping MinFilter values need.
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, Width, Height, dataFormat, GL_UNSIGNED_BYTE,
                      Data);
  } else if (Height == 1) {
    // A single row ignores both filter arguments and Compress. Nearest filtering keeps
    // neighbouring texels from blending, and clamping makes coordinates past either end take the
    // end texel. Format serves as both the stored and the source format.
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, name);
    gluBuild1DMipmaps(GL_TEXTURE_1D, GLint(Format), Width, Format, GL_UNSIGNED_BYTE, Data);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  }
  return name;
}
