#include "textures/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kRgbaBytes = 4;

// libjpeg reports a fatal error by calling error_exit, which must not return.
// It longjmps back to the setjmp in one of the small frames below; those
// frames hold nothing with a destructor, so the jump skips no clean-up, and
// the error turns into a C++ exception only once we are back in our own code.
struct ErrorManager {
  jpeg_error_mgr pub; // first, so that libjpeg's pointer to it points to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jumpOnError(j_common_ptr info)
{
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// Owns the decompressor; destroying it frees everything libjpeg allocated.
class Decompressor {
public:
  Decompressor()
  {
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpOnError;
    errors.pub.output_message = ignoreMessage;
    errors.message[0] = '\0';
  }
  ~Decompressor()
  {
    if (created)
      jpeg_destroy_decompress(&info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};
  ErrorManager errors{};
  bool created = false;
};

bool createDecompressor(Decompressor* decompressor)
{
  if (setjmp(decompressor->errors.jump))
    return false;
  jpeg_create_decompress(&decompressor->info);
  decompressor->created = true;
  return true;
}

bool readHeader(Decompressor* decompressor, const std::uint8_t* data, unsigned long size)
{
  if (setjmp(decompressor->errors.jump))
    return false;
  jpeg_mem_src(&decompressor->info, data, size);
  jpeg_read_header(&decompressor->info, TRUE);
  return true;
}

// Decodes picture row p (top first) straight into buffer row height - 1 - p.
// The buffer holds width x height RGBA pixels; libjpeg's sizes are checked
// against it before a row is written. libjpeg writes the rows itself: a loop
// that copied them here took as long as the decoding's colour stages, since
// the compiler keeps the locals of a function that calls setjmp in memory.
bool decodeRows(Decompressor* decompressor, std::uint8_t* pixels, JDIMENSION width,
                JDIMENSION height)
{
  jpeg_decompress_struct* info = &decompressor->info;
  if (setjmp(decompressor->errors.jump))
    return false;
  jpeg_start_decompress(info);
  if (info->output_width != width || info->output_height != height ||
      info->output_components != int(kRgbaBytes)) {
    std::strcpy(decompressor->errors.message, "Unexpected JPEG output size");
    return false;
  }
  while (info->output_scanline < height) {
    JSAMPROW row = pixels + std::size_t(height - 1 - info->output_scanline) * width * kRgbaBytes;
    // A source in memory never suspends, so every call yields a row.
    if (jpeg_read_scanlines(info, &row, 1) != 1) {
      std::strcpy(decompressor->errors.message, "JPEG data ended without a row");
      return false;
    }
  }
  jpeg_finish_decompress(info);
  return true;
}

JpegDecoded refused(JpegRefusal reason)
{
  JpegDecoded decoded;
  decoded.Refusal = reason;
  return decoded;
}

} // namespace

JpegDecoded DecodeJpeg(std::span<const std::uint8_t> bytes)
{
  JpegDecoded decoded;
  decoded.Image.Format = kFormatRGBA;
  if (bytes.empty())
    return decoded;
  if (bytes.size() > std::numeric_limits<unsigned long>::max())
    return refused(JpegRefusal::NotJpeg);

  Decompressor decompressor;
  if (!createDecompressor(&decompressor))
    throw EJPEG(decompressor.errors.message);
  if (!readHeader(&decompressor, bytes.data(), static_cast<unsigned long>(bytes.size())))
    return refused(JpegRefusal::NotJpeg);

  jpeg_decompress_struct& info = decompressor.info;
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB)
    return refused(JpegRefusal::ColourSpace);
  if (info.image_width > std::numeric_limits<std::uint16_t>::max() ||
      info.image_height > std::numeric_limits<std::uint16_t>::max())
    return refused(JpegRefusal::NotJpeg);

  // libjpeg-turbo writes red, green, blue and an alpha of 255; grey comes out
  // as equal red, green and blue.
  info.out_color_space = JCS_EXT_RGBA;
  info.dct_method = JDCT_FLOAT;
  info.scale_num = 1;
  info.scale_denom = 1;

  DecodedImage& image = decoded.Image;
  image.Width = std::uint16_t(info.image_width);
  image.Height = std::uint16_t(info.image_height);
  image.MakePixels();
  if (!decodeRows(&decompressor, image.Pixels.data(), info.image_width, info.image_height))
    throw EJPEG(decompressor.errors.message);
  return decoded;
}
