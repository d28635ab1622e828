// JPEG decoder on arbitrary bytes: libjpeg's fatal errors must come back as
// EJPEG, never as an exit or a jump past our frames, and an accepted picture
// is W x H opaque RGBA pixels.
#include "fuzz/FuzzCheck.h"
#include "textures/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <span>

namespace {

// libjpeg decodes a stream that ends early as if the rest were grey, so a few
// bytes can claim a 65535 x 65535 picture and the reader rightly makes room
// for all of it. Such pictures only measure the allocator; the fuzzer skips
// headers of more pixels than this.
constexpr std::uint64_t kLargestPicture = std::uint64_t(1) << 18;

struct ProbeErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void jumpOnError(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<ProbeErrors*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// The header's pixel count, or 0 when libjpeg reads no header. Only plain C
// data lives in this frame, so the jump skips no destructor.
std::uint64_t headerPixels(const std::uint8_t* data, std::size_t size)
{
  jpeg_decompress_struct info{};
  ProbeErrors errors{};
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jumpOnError;
  errors.pub.output_message = ignoreMessage;
  std::uint64_t pixels = 0;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    pixels = std::uint64_t(info.image_width) * info.image_height;
  }
  jpeg_destroy_decompress(&info);
  return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 0 && headerPixels(data, size) > kLargestPicture)
    return 0;
  try {
    const JpegDecoded decoded = DecodeJpeg(std::span<const std::uint8_t>(data, size));
    const bool accepted = decoded.Refusal == JpegRefusal::None;
    fuzzcheck::RequireImageShape(decoded.Image, accepted);
    if (!accepted)
      return 0;
    const DecodedImage& image = decoded.Image;
    FUZZ_REQUIRE(image.Format == kFormatRGBA);
    FUZZ_REQUIRE((size == 0) == (image.Width == 0 && image.Height == 0));
    for (std::size_t i = 3; i < image.Pixels.size(); i += 4)
      FUZZ_REQUIRE(image.Pixels[i] == 255);
  } catch (const EJPEG& error) {
    FUZZ_REQUIRE(error.what()[0] != '\0');
  }
  return 0;
}
