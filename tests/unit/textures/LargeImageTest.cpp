// A header may claim an image of gigabytes over a few bytes of data. The
// readers must refuse it before they make its buffer; this file watches the
// largest single allocation to show they do.
#include "textures/BmpDecoder.h"
#include "textures/JpegDecoder.h"
#include "textures/TgaDecoder.h"

#include "tests/fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <span>
#include <new>

namespace {

std::atomic<std::size_t> largestRequest{0};

// Far above anything these tests need, far below the sizes the headers claim;
// a larger request fails at once instead of taking the machine's memory.
constexpr std::size_t kRequestCeiling = std::size_t(256) << 20;

} // namespace

void* operator new(std::size_t size)
{
  std::size_t seen = largestRequest.load();
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (size > kRequestCeiling)
    throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}

// Kept out of line: GCC inlines a replacement delete into its callers and
// then takes the free() inside for a mismatch with the operator new it
// knows, a false warning.
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
  std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
  std::free(memory);
}

using namespace fixtures;

TEST(LargeImages, AreRefusedBeforeTheirBufferIsMade)
{
  struct Case {
    const char* name;
    Bytes file;
    std::function<bool(const Bytes&)> refused;
  };
  auto tga = [](int imageType, int depth, const Bytes& data) {
    TgaHeader header;
    header.imageType = std::uint8_t(imageType);
    header.width = 65535;
    header.height = 65535;
    header.depth = std::uint8_t(depth);
    return TgaFile(header, data);
  };
  auto bmp = [](std::int32_t height, std::uint32_t imageSize, std::size_t dataBytes) {
    BmpHeader header;
    header.width = 65535;
    header.height = height;
    header.imageSize = imageSize;
    return BmpFile(header, {}, Bytes(dataBytes, 0x11));
  };
  const auto tgaShort = [](const Bytes& file) {
    return DecodeTga(file).Refusal == TgaRefusal::ShortPixelData;
  };
  const auto bmpShort = [](const Bytes& file) {
    return DecodeBmp(file).Refusal == BmpRefusal::ShortPixelData;
  };
  const auto jpegTooLarge = [](const Bytes& file) {
    return DecodeJpeg(file).Refusal == JpegRefusal::TooLarge;
  };
  const auto jpegStreamTooLarge = [](const Bytes& file) {
    std::size_t given = 0;
    const JpegByteSource source = [&](std::span<std::uint8_t> into) {
      const std::size_t count = std::min(into.size(), file.size() - given);
      std::copy_n(file.begin() + std::ptrdiff_t(given), count, into.begin());
      given += count;
      return count;
    };
    return DecodeJpegStream(source).Refusal == JpegRefusal::TooLarge;
  };
  const Bytes claimed = WithFrameSize(JpegFile(8, 8, JpegKind::Grey, Bytes(64, 100)), 65500, 65500);
  const Case cases[] = {
      {"TGA 65535 x 65535 x 32, 1000 bytes", tga(2, 32, Bytes(1000, 1)), tgaShort},
      {"TGA 65535 x 65535 x 24 packed, one run", tga(10, 24, TgaRun(128, {1, 2, 3}, 24)), tgaShort},
      {"TGA packed, 1 MB of runs", tga(10, 32, Bytes(1 << 20, 0xFF)), tgaShort},
      {"BMP 65535 x 65535, no data", bmp(65535, 0, 0), bmpShort},
      {"BMP 65535 x -65535, image size 100", bmp(-65535, 100, 100), bmpShort},
      // libjpeg would fill in all the missing picture as grey.
      {"JPEG claiming 65500 x 65500 in 1 KB", claimed, jpegTooLarge},
      {"the same through a stream", claimed, jpegStreamTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    largestRequest = 0;
    bool refused = false;
    EXPECT_NO_THROW(refused = c.refused(c.file));
    EXPECT_TRUE(refused);
    EXPECT_LT(largestRequest.load(), std::size_t(1) << 20);
  }
}

// What a texture can be: no more bytes than GLU counts in its 32-bit
// arithmetic (2^31 - 1), whatever its sides. GLU scales a side longer than the
// driver takes down to what it takes.
TEST(LargeImages, FitATextureOnlyWithinTheBytesGluCounts)
{
  struct Case {
    const char* name;
    std::uint32_t width, height, bytesPerPixel;
    bool fits;
  };
  const Case cases[] = {
      {"16384 x 16384 x 4, 1 GiB", 16384, 16384, 4, true},
      {"a row of the longest side", 65535, 1, 4, true},
      {"a column of the longest side", 1, 65535, 3, true},
      {"the longest side square", 65535, 65535, 3, false},
      // 32768 x 16384 x 4 is 2^31 bytes, one more than GLU can count.
      {"2 GiB", 32768, 16384, 4, false},
      {"a row less, just under 2 GiB", 32768, 16383, 4, true},
      // 32767 x 21846 x 3 is 2^31 - 2 bytes; a row more passes the bound.
      {"24 bits a pixel, just under the bound", 32767, 21846, 3, true},
      {"24 bits a pixel, a row over the bound", 32767, 21847, 3, false},
      {"nothing at all", 0, 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageFitsTexture(c.width, c.height, c.bytesPerPixel), c.fits);
  }
}
