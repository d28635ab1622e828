// The image readers on a 1024 x 1024 picture: TGA and BMP decoding against
// memcpy of the decoded pixels, and our JPEG reader against libjpeg-turbo
// decoding the same bytes with no wrapper around it.
#include "bench/BenchSupport.h"
#include "bench/RecordedRuns.h"
#include "textures/BmpDecoder.h"
#include "textures/JpegDecoder.h"
#include "textures/TgaDecoder.h"
#include "tests/fixtures/ImageFixtures.h"

#include <benchmark/benchmark.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
// 1,048,576 pixels; the cast makes the product a size_t.
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;

// A picture with smooth shapes and some grain, so that the JPEG is neither
// trivial nor all noise.
std::vector<fixtures::Rgba> picture()
{
  std::vector<fixtures::Rgba> pixels(kPixels);
  // A fixed start gives the same picture, and so the same files, in every run.
  std::uint32_t grain = 1;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      grain = grain * 1664525u + 1013904223u;
      const std::size_t at = std::size_t(y) * kSide + std::size_t(x);
      // The top four bits, a grain of 0 to 15.
      const int noise = int(grain >> 28);
      // Red and blue can pass 255 and wrap: at x = 1020 with a noise of 15, red is 255 + 15 = 270,
      // stored as 14. Alpha is the low byte of the pixel's index, so it too varies from pixel to
      // pixel.
      pixels[at] = {std::uint8_t((x / 4 + noise) & 0xFF),
                    std::uint8_t(((x ^ y) / 8 + noise) & 0xFF),
                    std::uint8_t((y / 4 + 2 * noise) & 0xFF), std::uint8_t(at)};
    }
  }
  return pixels;
}

// An everyday photograph's settings: quality 90, chroma halved both ways.
fixtures::Bytes jpegFile(const std::vector<fixtures::Rgba>& pixels)
{
  fixtures::Bytes rgb;
  // Three bytes a pixel, as the alpha is dropped; reserving them at once avoids regrowing the
  // vector.
  rgb.reserve(kPixels * 3);
  for (const fixtures::Rgba& pixel : pixels)
    fixtures::putThree(rgb, pixel.r, pixel.g, pixel.b);
  return fixtures::JpegFile(kSide, kSide, fixtures::JpegKind::Colour, rgb,
                            {.quality = 90, .subsampledChroma = true});
}

// libjpeg-turbo on its own: the settings our reader uses (full size, the
// floating-point inverse DCT, RGB out), rows into a buffer made beforehand.
void plainJpegDecode(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& rgb)
{
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before the decompressor is created, because creating it can
  // already report errors. The standard handler ends the process on a fatal one, so the file has
  // to be a valid JPEG.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  // The library reads the file's bytes in place, so the vector must stay unchanged until decoding
  // ends.
  jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header sets the default output settings, and starting the decompressor fixes them,
  // so the changes belong between the two calls.
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&info);
  const std::size_t rowBytes = std::size_t(info.output_width) * 3;
  while (info.output_scanline < info.output_height) {
    // The library advances output_scanline as it delivers rows, which both ends the loop and
    // places the next row: at a width of 1024, row 2 starts at byte 6144. The buffer must already
    // hold the whole picture.
    JSAMPROW row = rgb.data() + std::size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// Members are initialised in the order they are declared, and the files are all made from pixels,
// so pixels has to stay first.
struct Inputs {
  std::vector<fixtures::Rgba> pixels = picture();
  fixtures::Bytes tga32 = fixtures::TgaImage(kSide, kSide, 32, pixels);
  fixtures::Bytes tga24 = fixtures::TgaImage(kSide, kSide, 24, pixels);
  fixtures::Bytes bmp = fixtures::BmpImage(kSide, kSide, pixels);
  fixtures::Bytes jpeg = jpegFile(pixels);
};

// Registering runs nothing yet. The reader cases keep references into inputs, which must therefore
// outlive the measuring.
void registerCases(const Inputs& inputs)
{
  const auto memcpyCase = [](const char* name, std::size_t bytes) {
    benchmark::RegisterBenchmark(name, [bytes](benchmark::State& state) {
      // Both buffers are written as they are built, so the first touch of their pages falls
      // outside the timed loop.
      std::vector<std::uint8_t> from(bytes, 1), to(bytes);
      for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      }
      state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    })->Unit(benchmark::kMicrosecond);
  };
  memcpyCase("BM_Memcpy32", kPixels * 4);
  memcpyCase("BM_Memcpy24", kPixels * 3);

  // A reader's run: decoding one file over and over; pixelBytes of decoded
  // pixels count as the bytes processed.
  const auto readerCase = [](const char* name, auto decode, const fixtures::Bytes& file,
                             std::size_t pixelBytes) {
    // Capturing file by reference binds to the member of Inputs it refers to, so the lambda stays
    // valid after readerCase returns.
    benchmark::RegisterBenchmark(name, [decode, &file, pixelBytes](benchmark::State& state) {
      for (auto _ : state) {
        // The result is made and destroyed in every iteration, so a reader's time includes that,
        // while the memcpy cases reuse their buffers.
        const auto decoded = decode(file);
        benchmark::DoNotOptimize(decoded.Image.Pixels.data());
      }
      state.SetBytesProcessed(std::int64_t(state.iterations()) *
                              std::int64_t(kPixels * pixelBytes));
    })->Unit(benchmark::kMicrosecond);
  };
  readerCase("BM_Tga32", DecodeTga, inputs.tga32, 4);
  readerCase("BM_Tga24", DecodeTga, inputs.tga24, 3);
  readerCase("BM_Bmp24", DecodeBmp, inputs.bmp, 3);
  benchmark::RegisterBenchmark("BM_JpegReader", [&inputs](benchmark::State& state) {
    for (auto _ : state) {
      JpegDecoded decoded = DecodeJpeg(inputs.jpeg);
      benchmark::DoNotOptimize(decoded.Image.Pixels.data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_JpegPlain", [&inputs](benchmark::State& state) {
    // Sized for the whole picture before the loop, as plainJpegDecode does not grow it.
    std::vector<std::uint8_t> rgb(kPixels * 3);
    for (auto _ : state) {
      plainJpegDecode(inputs.jpeg, rgb);
      benchmark::DoNotOptimize(rgb.data());
    }
  })->Unit(benchmark::kMillisecond);
}

// Each reader must give the picture back before its speed means anything.
void checkDecoders(const Inputs& inputs)
{
  const auto expectRows = [&](const DecodedImage& image, std::size_t pixelBytes, const char* what) {
    // The size is checked first, which keeps the samples below within the decoded pixels.
    if (image.Width != kSide || image.Height != kSide ||
        image.Pixels.size() != kPixels * pixelBytes)
      throw std::runtime_error(std::string(what) + " did not decode to 1024 x 1024");
    // 4099 is four rows and three columns, so the 256 samples fall in different columns instead of
    // running down one.
    for (std::size_t i = 0; i < kPixels; i += 4099) {
      const std::uint8_t* pixel = image.Pixels.data() + i * pixelBytes;
      const fixtures::Rgba& stored = inputs.pixels[i];
      if (pixel[0] != stored.r || pixel[1] != stored.g || pixel[2] != stored.b)
        throw std::runtime_error(std::string(what) + " decoded other pixels");
    }
  };
  expectRows(DecodeTga(inputs.tga32).Image, 4, "TGA 32");
  expectRows(DecodeTga(inputs.tga24).Image, 3, "TGA 24");
  expectRows(DecodeBmp(inputs.bmp).Image, 3, "BMP");
  // JPEG is lossy, so its pixels cannot be held against the stored picture; the plain decode of
  // the same file is the reference instead.
  const JpegDecoded jpeg = DecodeJpeg(inputs.jpeg);
  if (jpeg.Refusal != JpegRefusal::None || jpeg.Image.Width != kSide || jpeg.Image.Height != kSide)
    throw std::runtime_error("the JPEG reader refused the picture");
  // Same decoder underneath: the bytes must agree exactly, bottom row first.
  std::vector<std::uint8_t> plain(kPixels * 3);
  plainJpegDecode(inputs.jpeg, plain);
  // Eleven whole rows, 0 to 970.
  for (std::size_t row = 0; row < kSide; row += 97) {
    for (std::size_t x = 0; x < kSide; ++x) {
      // Our rows run bottom up with four bytes a pixel, the plain ones top down with three: plain
      // row 97 is our row 926. The fourth byte must be 255.
      const std::uint8_t* ours = jpeg.Image.Pixels.data() + ((kSide - 1 - row) * kSide + x) * 4;
      if (std::memcmp(ours, plain.data() + (row * kSide + x) * 3, 3) != 0 || ours[3] != 255)
        throw std::runtime_error("the JPEG reader and plain libjpeg disagree");
    }
  }
}

void printComparison(const RecordedRuns& runs, const std::string& what, const char* ours,
                     const char* reference, bool throughput, Goal goal, double target,
                     const std::string& figure)
{
  // A filter on the command line can leave a case out; its comparison is then dropped, where
  // Seconds would throw.
  if (!runs.Has(ours) || !runs.Has(reference))
    return;
  const double oursMs = runs.Seconds(ours) * 1e3, referenceMs = runs.Seconds(reference) * 1e3;
  // A throughput ratio is the reference's time over ours.
  const double ratio = throughput ? referenceMs / oursMs : oursMs / referenceMs;
  std::cout << what << ": " << Fixed(oursMs, 3) << " vs " << Fixed(referenceMs, 3) << " ms, target "
            << (goal == Goal::AtLeast ? ">= " : "<= ") << Fixed(target, 2) << ", ratio "
            << Fixed(ratio, 3) << std::endl;
  PrintTableRow(figure, Fixed(oursMs, 3) + " ms", Fixed(referenceMs, 3) + " ms", ratio, goal,
                target);
}

} // namespace

int main(int argc, char* argv[])
{
  try {
    // Declared before the cases are registered and alive until the end of the block, so the
    // references they hold stay valid throughout Measure.
    const Inputs inputs;
    // A wrong decode throws here, before any timing, and the program ends with status 1.
    checkDecoders(inputs);
    registerCases(inputs);
    const RecordedRuns runs = RecordedRuns::Measure(argc, argv);
    printComparison(runs, "reader TGA 32-bit 1024x1024: throughput vs memcpy of its pixels",
                    "BM_Tga32", "BM_Memcpy32", true, Goal::AtLeast, 0.5,
                    "TGA 32-bit 1024x1024 throughput, vs memcpy");
    printComparison(runs, "reader TGA 24-bit 1024x1024: throughput vs memcpy of its pixels",
                    "BM_Tga24", "BM_Memcpy24", true, Goal::AtLeast, 0.5,
                    "TGA 24-bit 1024x1024 throughput, vs memcpy");
    printComparison(runs, "reader BMP 24-bit 1024x1024: throughput vs memcpy of its pixels",
                    "BM_Bmp24", "BM_Memcpy24", true, Goal::AtLeast, 0.5,
                    "BMP 24-bit 1024x1024 throughput, vs memcpy");
    printComparison(runs, "reader JPEG 1024x1024: our reader vs libjpeg-turbo alone",
                    "BM_JpegReader", "BM_JpegPlain", false, Goal::AtMost, 1.05,
                    "JPEG 1024x1024 decode time, vs plain libjpeg-turbo");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_readers: " << error.what() << '\n';
    return 1;
  }
}
