// The screenshot as a PNG file: the top rows of a frame, RGB, read back here
// through libpng's own reader.
#include "app/Screenshot.h"

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/TextureTestSupport.h"

#include <png.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Every pixel different: red counts the columns, green the rows, blue both;
// alpha is not the image's.
FrameImage pattern(int width, int height)
{
  FrameImage frame;
  frame.Width = width;
  frame.Height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.Rgba.insert(frame.Rgba.end(), {std::uint8_t(10 * x), std::uint8_t(20 * y),
                                           std::uint8_t(x + 7 * y), std::uint8_t(x == 0 ? 0 : 99)});
  return frame;
}

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::string& fileName)
{
  Decoded decoded;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, fileName.c_str()))
    return decoded;
  // Stored as RGB, not read through a conversion.
  const bool rgb = image.format == PNG_FORMAT_RGB;
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  decoded.ok = rgb && png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr);
  decoded.width = int(image.width);
  decoded.height = int(image.height);
  png_image_free(&image);
  return decoded;
}

} // namespace

TEST(Screenshot, HoldsTheTopRowsOfTheFrameInRgb)
{
  const fixtures::ScratchFolder folder;
  const FrameImage frame = pattern(5, 4);
  struct Case {
    const char* name;
    int rows;
    int expectedRows;
  };
  for (const Case& c : {Case{"the image above a strip of one row", 3, 3}, Case{"all of it", 4, 4},
                        Case{"more rows than there are", 9, 4}}) {
    SCOPED_TRACE(c.name);
    const std::string fileName = folder.Path("shot.png");
    ASSERT_TRUE(WriteScreenshot(fileName, frame, c.rows));
    const Decoded shot = decode(fileName);
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(shot.width, 5);
    ASSERT_EQ(shot.height, c.expectedRows);
    for (int y = 0; y < c.expectedRows; ++y)
      for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(::testing::Message() << "pixel (" << x << ", " << y << ")");
        const std::uint8_t* pixel = &shot.rgb[std::size_t(y * 5 + x) * 3];
        EXPECT_EQ(pixel[0], 10 * x);
        EXPECT_EQ(pixel[1], 20 * y);
        EXPECT_EQ(pixel[2], x + 7 * y);
      }
  }
}

TEST(Screenshot, AFileThatCannotBeWrittenIsAFailureAndLeavesNothing)
{
  const fixtures::ScratchFolder folder;
  const FrameImage frame = pattern(2, 2);
  EXPECT_FALSE(WriteScreenshot(folder.Path("missing/shot.png"), frame, 2));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
  // Nothing to write.
  EXPECT_FALSE(WriteScreenshot(folder.Path("empty.png"), FrameImage{}, 2));
  EXPECT_FALSE(WriteScreenshot(folder.Path("no-rows.png"), frame, 0));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("empty.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("no-rows.png")));
}

// A file the system stops short (here a limit on file sizes, as a full disk
// would): no half picture is left where the whole one was asked for.
TEST(Screenshot, AWriteStoppedShortLeavesNoHalfFile)
{
  const fixtures::ScratchFolder folder;
  const std::string fileName = folder.Path("shot.png");
  const fixtures::ChildRun run = fixtures::RunForked(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        if (WriteScreenshot(fileName, pattern(64, 64), 64))
          return std::string("written");
        return std::string(std::filesystem::exists(fileName) ? "a half file is left"
                                                             : "refused, nothing left");
      },
      20);
  EXPECT_TRUE(run.Exited) << "signal " << run.Signal;
  EXPECT_EQ(run.Output, "refused, nothing left");
}
