#include "textures/Textures.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "textures/BmpDecoder.h"
#include "textures/JpegDecoder.h"
#include "textures/TgaDecoder.h"

#include <epoxy/gl.h>

#include <GL/glu.h>

#include <optional>
#include <utility>
#include <vector>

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

// A name without "." has no resource name at all, so it is never found.
std::string resourceNameFor(const std::string& fileName)
{
  return fileName.find('.') == std::string::npos ? std::string() : ResourceNameOf(fileName);
}

void upload(const DecodedImage& image, std::uint32_t& texture, std::uint32_t magFilter,
            std::uint32_t minFilter, bool compress)
{
  texture = CreateTexture(image.Width, image.Height, image.Format, image.Pixels.data(), magFilter,
                          minFilter, compress);
}

// The readers do their work in these functions, so that the source bytes and
// the pixel buffer are gone by the time a caller shows the failure.

Outcome readTga(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  std::vector<std::uint8_t> bytes;
  if (fromResource) {
    ResourceLookup resource = FindResource("TGA", resourceNameFor(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "TGA Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
    bytes = std::move(resource.bytes);
  } else {
    if (!FileExists(fileName))
      return Failure{"File not found  - " + fileName, "TGA Texture"};
    int error = 0;
    std::optional<std::vector<std::uint8_t>> file = ReadFileBytes(fileName, &error);
    if (!file)
      throw EInOutError(error);
    bytes = std::move(*file);
  }

  TgaDecoded decoded = DecodeTga(bytes);
  bytes = {};
  const std::string couldNotLoad = "Couldn't load " + quoted(fileName) + ". ";
  switch (decoded.Refusal) {
  case TgaRefusal::None:
    upload(decoded.Image, texture, magFilter, minFilter, compress);
    return std::nullopt;
  case TgaRefusal::ImageType:
    return Failure{couldNotLoad + "Only 24 and 32bit TGA supported.", "TGA File Error"};
  case TgaRefusal::ColourMap:
    return Failure{couldNotLoad + "Colormapped TGA files not supported.", "TGA File Error"};
  case TgaRefusal::Depth:
    return Failure{couldNotLoad + "Only 24 and 32 bit TGA files supported.", "TGA File Error"};
  case TgaRefusal::ShortHeader:
  case TgaRefusal::ShortImageId:
  case TgaRefusal::ShortPixelData:
    break;
  }
  if (fromResource)
    return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
  return Failure{"Couldn't read file " + quoted(fileName) + ".", "TGA File Error"};
}

Outcome readBmp(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  std::vector<std::uint8_t> bytes;
  if (fromResource) {
    ResourceLookup resource = FindResource("BMP", resourceNameFor(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "BMP Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
    bytes = std::move(resource.bytes);
  } else {
    std::optional<std::vector<std::uint8_t>> file = ReadFileBytes(fileName);
    if (!file)
      return Failure{"Error opening " + fileName, "BMP Unit"};
    bytes = std::move(*file);
  }

  BmpDecoded decoded = DecodeBmp(bytes);
  bytes = {};
  const char* readFailure = "Error reading bitmap data";
  switch (decoded.Refusal) {
  case BmpRefusal::None:
    upload(decoded.Image, texture, magFilter, minFilter, compress);
    return std::nullopt;
  case BmpRefusal::Unsupported:
    return Failure{"Error reading bitmap: only uncompressed 24 bit bitmaps are supported",
                   "BMP Unit"};
  case BmpRefusal::ImageSize:
    return Failure{"Error reading bitmap: width and height must be 1 to 65535", "BMP Unit"};
  case BmpRefusal::ShortHeader:
    readFailure = "Error reading bitmap header";
    break;
  case BmpRefusal::ShortPalette:
    readFailure = "Error reading palette";
    break;
  case BmpRefusal::ShortPixelData:
    readFailure = "Error reading bitmap data";
    break;
  }
  if (fromResource)
    return Failure{"Unable to read from resource - " + fileName, "BMP Unit"};
  return Failure{readFailure, "BMP Unit"};
}

Outcome readJpg(const std::string& fileName, std::uint32_t& texture, bool fromResource,
                std::uint32_t magFilter, std::uint32_t minFilter, bool compress)
{
  const Failure couldNotLoad =
      fromResource ? Failure{"Couldn't load JPG Resource - " + quoted(fileName), "BMP Unit"}
                   : Failure{"Couldn't load JPG - " + quoted(fileName), "BMP Unit"};
  std::vector<std::uint8_t> bytes;
  if (fromResource) {
    ResourceLookup resource = FindResource("JPEG", resourceNameFor(fileName));
    if (resource.result == ResourceLookup::Result::NotFound)
      return Failure{"File not found in resource - " + fileName, "JPG Texture"};
    if (resource.result == ResourceLookup::Result::Unreadable)
      return couldNotLoad;
    bytes = std::move(resource.bytes);
  } else {
    std::optional<std::vector<std::uint8_t>> file = ReadFileBytes(fileName);
    if (!file)
      return couldNotLoad;
    bytes = std::move(*file);
  }

  // A decode error after the header raises EJPEG to the caller.
  JpegDecoded decoded = DecodeJpeg(bytes);
  bytes = {};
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

char upperAscii(char c)
{
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

void LoadTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                 std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress)
{
  std::string extension = FileName.size() >= 4 ? FileName.substr(FileName.size() - 4) : FileName;
  for (char& c : extension)
    c = upperAscii(c);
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

std::uint32_t CreateTexture(std::uint16_t Width, std::uint16_t Height, std::uint32_t Format,
                            const std::uint8_t* Data, std::uint32_t MagFilter,
                            std::uint32_t MinFilter, bool Compress)
{
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (Height > 1) {
    const bool alpha = Format == GL_RGBA;
    const GLenum dataFormat = alpha ? GL_RGBA : GL_RGB;
    const GLint internalFormat = Compress ? (alpha ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB)
                                          : (alpha ? GL_RGBA8 : GL_RGB8);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, Width, Height, dataFormat, GL_UNSIGNED_BYTE,
                      Data);
  } else if (Height == 1) {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, name);
    gluBuild1DMipmaps(GL_TEXTURE_1D, GLint(Format), Width, Format, GL_UNSIGNED_BYTE, Data);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  }
  return name;
}
