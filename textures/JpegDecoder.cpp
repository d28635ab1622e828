#include "textures/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kRgbaBytes = 4;
constexpr std::size_t kStreamStep = std::size_t(64) << 10;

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

// A source that pulls its bytes through a JpegByteSource, one step at a
// time. Like libjpeg's own source over memory, it ends the data with an end
// of image marker once the bytes run out, so a cut stream decodes the same
// through either.
struct StreamSource {
  jpeg_source_mgr pub; // first, so that libjpeg's pointer to it points to the whole
  const JpegByteSource* source = nullptr;
  std::uint8_t* buffer = nullptr;
  std::size_t bufferBytes = 0;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
  auto* stream = reinterpret_cast<StreamSource*>(info->src);
  std::size_t count = (*stream->source)(std::span(stream->buffer, stream->bufferBytes));
  if (count == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    stream->buffer[0] = 0xFF;
    stream->buffer[1] = JPEG_EOI;
    count = 2;
  }
  stream->pub.next_input_byte = stream->buffer;
  stream->pub.bytes_in_buffer = count;
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
  if (count <= 0)
    return;
  jpeg_source_mgr* source = info->src;
  auto left = static_cast<unsigned long>(count);
  while (left > source->bytes_in_buffer) {
    left -= static_cast<unsigned long>(source->bytes_in_buffer);
    // Never suspends: at the end it hands out an end of image marker.
    (*source->fill_input_buffer)(info);
  }
  source->next_input_byte += left;
  source->bytes_in_buffer -= left;
}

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

// libjpeg's source over memory allocates, and so may fail too.
bool useMemory(Decompressor* decompressor, const std::uint8_t* data, unsigned long size)
{
  if (setjmp(decompressor->errors.jump))
    return false;
  jpeg_mem_src(&decompressor->info, data, size);
  return true;
}

bool readHeader(Decompressor* decompressor)
{
  if (setjmp(decompressor->errors.jump))
    return false;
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
    // Neither source suspends, so every call yields a row.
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

// The checks on a header that was read, and the picture.
JpegDecoded decodeAfterHeader(Decompressor& decompressor, std::uint32_t largestSide)
{
  jpeg_decompress_struct& info = decompressor.info;
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB)
    return refused(JpegRefusal::ColourSpace);
  // The buffer's sides are 16-bit, whatever the caller allows.
  const std::uint32_t longest = std::min(largestSide, kLongestImageSide);
  if (info.image_width > longest || info.image_height > longest ||
      !ImageFitsTexture(info.image_width, info.image_height, 4))
    return refused(JpegRefusal::TooLarge);

  // libjpeg-turbo writes red, green, blue and an alpha of 255; grey comes out
  // as equal red, green and blue.
  info.out_color_space = JCS_EXT_RGBA;
  info.dct_method = JDCT_FLOAT;
  info.scale_num = 1;
  info.scale_denom = 1;

  JpegDecoded decoded;
  DecodedImage& image = decoded.Image;
  image.Format = kFormatRGBA;
  image.Width = std::uint16_t(info.image_width);
  image.Height = std::uint16_t(info.image_height);
  image.MakePixels();
  if (!decodeRows(&decompressor, image.Pixels.data(), info.image_width, info.image_height))
    throw EJPEG(decompressor.errors.message);
  return decoded;
}

// Everything after the source is in place: the header, the checks on it and
// the picture, and whether libjpeg warned on the way.
JpegDecoded decode(Decompressor& decompressor, std::uint32_t largestSide)
{
  if (!readHeader(&decompressor))
    return refused(JpegRefusal::NotJpeg);
  JpegDecoded decoded = decodeAfterHeader(decompressor, largestSide);
  decoded.Warned = decompressor.errors.pub.num_warnings != 0;
  return decoded;
}

JpegDecoded emptyPicture()
{
  JpegDecoded decoded;
  decoded.Image.Format = kFormatRGBA;
  return decoded;
}

} // namespace

JpegDecoded DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint32_t LargestSide)
{
  if (bytes.empty())
    return emptyPicture();
  if (bytes.size() > std::numeric_limits<unsigned long>::max())
    return refused(JpegRefusal::NotJpeg);
  Decompressor decompressor;
  if (!createDecompressor(&decompressor))
    throw EJPEG(decompressor.errors.message);
  if (!useMemory(&decompressor, bytes.data(), static_cast<unsigned long>(bytes.size())))
    throw EJPEG(decompressor.errors.message);
  return decode(decompressor, LargestSide);
}

JpegDecoded DecodeJpegStream(const JpegByteSource& source, std::uint32_t LargestSide)
{
  std::vector<std::uint8_t> buffer(kStreamStep);
  const std::size_t first = source(buffer);
  if (first == 0)
    return emptyPicture();

  // Declared before the decompressor, so that it outlives libjpeg's use of it.
  StreamSource stream{};
  stream.source = &source;
  stream.buffer = buffer.data();
  stream.bufferBytes = buffer.size();
  stream.pub.init_source = initSource;
  stream.pub.fill_input_buffer = fillInput;
  stream.pub.skip_input_data = skipInput;
  stream.pub.resync_to_restart = jpeg_resync_to_restart;
  stream.pub.term_source = termSource;
  stream.pub.next_input_byte = buffer.data();
  stream.pub.bytes_in_buffer = first;

  Decompressor decompressor;
  if (!createDecompressor(&decompressor))
    throw EJPEG(decompressor.errors.message);
  decompressor.info.src = &stream.pub;
  return decode(decompressor, LargestSide);
}
