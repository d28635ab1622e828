/*
 * Loads TGA, BMP and JPEG images through the texture readers and asks the driver what it then
 * holds: size, format, filters and pixels. Images are built in memory, written to a scratch folder
 * or taken from the program's resources, and loaded into the fixture's one texture name. That name
 * starts as a marker value, so a load that writes no name is noticed. A test that loads several
 * images deletes each texture and puts the marker back, which also tells the teardown that nothing
 * is left to delete.
 */
#include "tests/gl/GLContext.h"
#include "tests/gl/textures/TextureGL.h"

#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TextureResources.h"
#include "tests/fixtures/TextureTestSupport.h"
#include "textures/Textures.h"

#include <algorithm>
#include <cstdlib>

using namespace fixtures;
using namespace texturegl;

namespace {

// Put in the texture name before a load. If it is still there afterwards, the reader wrote no
// name.
constexpr std::uint32_t kUntouched = 4242;
// JPEG at quality 100 without subsampling brings flat colours back this close.
constexpr int kJpegTolerance = 3;

class LoadTextureTest : public GLTest {
protected:
  // A GL error raised anywhere in a test and not yet fetched is reported here, so a test body
  // needs no error checks of its own.
  void TearDown() override
  {
    // Without a valid context there is no error state to ask for and no texture to delete.
    if (context && context->Valid()) {
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      // The marker was never given out by glGenTextures, so it must not be deleted as if it were a
      // texture.
      if (texture != kUntouched)
        glDeleteTextures(1, &texture);
    }
    // The base teardown comes last, so the GL calls above run before it touches anything they
    // need.
    GLTest::TearDown();
  }

  // Loads through the front end with the font's filters; true when a texture
  // name came back and nothing was shown.
  ::testing::AssertionResult Load(const std::string& fileName, bool fromResource = false)
  {
    // Has to exist before the load, so that a message raised by the reader is recorded.
    MessageRecorder messages;
    // The texture is not reset here. A caller that loads twice must put kUntouched back first, or
    // the old name would pass for a new one.
    LoadTexture(fileName, texture, fromResource, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    // A message counts as failure even when a name was also written.
    if (!messages.shown.empty())
      return ::testing::AssertionFailure() << "shown: " << messages.shown[0].text;
    if (texture == kUntouched)
      return ::testing::AssertionFailure() << "no texture";
    return ::testing::AssertionSuccess();
  }

  // Load is given the full path that Write returns, so the tests do not depend on the working
  // directory.
  ScratchFolder folder;
  GLuint texture = kUntouched;
};

// Each channel within tolerance of the expected band colour, alpha exactly 255.
::testing::AssertionResult jpegRowsAre(const std::vector<std::uint8_t>& image, int width,
                                       int fromRow, int toRow, const Rgba& expected)
{
  // The range is half open: 0 to 4 checks rows 0, 1, 2 and 3.
  for (int row = fromRow; row < toRow; ++row)
    for (int x = 0; x < width; ++x) {
      // Four bytes a pixel leave no padding between rows. In an image 16 wide, row 4 starts at
      // byte 4 * 16 * 4 = 256.
      const std::uint8_t* pixel =
          &image[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
      // Held as int so that the difference below can go negative before abs; byte values 20 and 23
      // give -3, which is still within tolerance.
      const int want[] = {expected.r, expected.g, expected.b};
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - want[c]) > kJpegTolerance)
          return ::testing::AssertionFailure()
                 << "row " << row << ", x " << x << ", channel " << c << " is " << int(pixel[c]);
      // Alpha gets no tolerance: a JPEG stores none, so the reader has to fill it in exactly.
      if (pixel[3] != 255)
        return ::testing::AssertionFailure()
               << "row " << row << ", x " << x << " alpha " << int(pixel[3]);
    }
  return ::testing::AssertionSuccess();
}

// The two bands differ in red by 200, far beyond the JPEG tolerance, so rows in the wrong order
// cannot pass.
const Rgba kTop{220, 30, 40};
const Rgba kBottom{20, 60, 230};

} // namespace

TEST_F(LoadTextureTest, Tga32BitBecomesRgba8WithTheFirstFileRowAtRow0)
{
  const std::vector<Rgba> pixels = Pattern(256, 256);
  ASSERT_TRUE(Load(folder.Write("font.tga", TgaImage(256, 256, 32, pixels))));
  EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_2D), GLint(texture));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 256);
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 256);
  // LastLevel(256, 256) is 8, as 256 halves to 1 in eight steps. A width of 1 there shows that the
  // mipmaps go down to the end.
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, LastLevel(256, 256), GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  // Compares every byte, with the pixels in the order they were stored, so a flipped image or
  // swapped channels would show.
  EXPECT_EQ(Image(GL_TEXTURE_2D, GL_RGBA), Buffer(256, pixels, true));
}

TEST_F(LoadTextureTest, TgaAndBmpKeepTheStoredRowOrder)
{
  struct Case {
    const char* name;
    Bytes file;
    int width;
    bool alpha;
    std::vector<Rgba> pixels; // stored order
  };
  // Bit 5 of a TGA descriptor says that the first stored row is the top one. The expected pixels
  // stay in stored order all the same, so the flag must not turn the image over.
  TgaHeader topLeft;
  topLeft.width = 4;
  topLeft.height = 4;
  topLeft.depth = 24;
  topLeft.descriptor = 0x20;
  // Copies the size and depth, then switches to run-length true colour and clears the row order
  // flag.
  TgaHeader packed = topLeft;
  packed.imageType = 10;
  packed.descriptor = 0;
  const std::vector<Rgba> pattern = Pattern(4, 4);
  const Rgba red{255, 0, 0}, green{0, 255, 0};
  // Six red pixels, then ten green. With rows of four, the red run ends in the middle of row 1, so
  // both runs cross row ends.
  std::vector<Rgba> runs(16, red);
  std::fill(runs.begin() + 6, runs.end(), green);
  BmpHeader withPalette;
  withPalette.width = 4;
  withPalette.height = 4;
  // Two palette entries of four bytes are the 8 bytes given to BmpFile below. They stand before
  // the pixels and must be skipped, though a 24-bit image does not use them.
  withPalette.coloursUsed = 2;
  // The id bytes in two of the TGA files must be skipped as well. Images 2 pixels wide have 6
  // bytes of colour a row, which the buffers compared here pad to 8.
  const Case cases[] = {
      {"picture.tga", TgaImage(2, 2, 24, Pattern(2, 2)), 2, false, Pattern(2, 2)},
      {"with-id.tga", TgaFile(TgaHeaderOf(4, 4, 24), TgaPixels(pattern, 24), Bytes(10, 0x55)), 4,
       false, pattern},
      {"packed-with-id.tga",
       TgaFile(packed, joined({TgaRun(6, red, 24), TgaRun(10, green, 24)}), Bytes(3, 0x80)), 4,
       false, runs},
      {"palette.bmp", BmpFile(withPalette, Bytes(8, 0x77), BmpRows(4, pattern)), 4, false, pattern},
      {"upside.tga", TgaFile(topLeft, TgaPixels(pattern, 24)), 4, false, pattern},
      {"packed.tga", TgaFile(packed, joined({TgaRun(6, red, 24), TgaRun(10, green, 24)})), 4, false,
       runs},
      {"paint.bmp", BmpImage(64, 32, Pattern(64, 32)), 64, false, Pattern(64, 32)},
      {"narrow.bmp", BmpImage(2, 4, Pattern(2, 4)), 2, false, Pattern(2, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT returns from the function it stands in. Inside a lambda that ends this case
    // only, and the next one still runs.
    [&] {
      texture = kUntouched;
      ASSERT_TRUE(Load(folder.Write(c.name, c.file)));
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT),
                c.alpha ? GL_RGBA8 : GL_RGB8);
      EXPECT_EQ(Image(GL_TEXTURE_2D, c.alpha ? GL_RGBA : GL_RGB),
                Buffer(c.width, c.pixels, c.alpha));
      glDeleteTextures(1, &texture);
    }();
  }
  // The last texture is already deleted, so TearDown must not see its name.
  texture = kUntouched;
}

TEST_F(LoadTextureTest, JpegIsRgbaWithAlpha255AndTheBottomRowFirst)
{
  ASSERT_TRUE(Load(folder.Write(
      "photo.jpg", JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kTop, kBottom)))));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 16);
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 8);
  const std::vector<std::uint8_t> image = Image(GL_TEXTURE_2D, GL_RGBA);
  // GL's row 0 is the bottom of the picture, so the lower band is expected in rows 0 to 3 and the
  // upper one in rows 4 to 7.
  EXPECT_TRUE(jpegRowsAre(image, 16, 0, 4, kBottom));
  EXPECT_TRUE(jpegRowsAre(image, 16, 4, 8, kTop));
}

TEST_F(LoadTextureTest, OnePixelHighImagesBecome1DTextures)
{
  struct Case {
    const char* name;
    Bytes file;
    GLint internalFormat;
  };
  // The formats expected here are the unsized GL_RGBA and GL_RGB, where the 2D tests expect
  // GL_RGBA8 and GL_RGB8.
  const Case cases[] = {
      {"line.tga", TgaImage(8, 1, 32, Pattern(8, 1)), GL_RGBA},
      {"line.bmp", BmpImage(8, 1, Pattern(8, 1)), GL_RGB},
      {"line.jpg", JpegFile(8, 1, JpegKind::Grey, Bytes(8, 77)), GL_RGBA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      texture = kUntouched;
      ASSERT_TRUE(Load(folder.Write(c.name, c.file)));
      EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_1D), GLint(texture));
      EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
      EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 8);
      // Load asks for linear and mipmapped filters. A 1D texture is expected to ignore them and
      // come out with nearest filters and clamped ends.
      EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
      EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
      EXPECT_EQ(ParameterValue(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
      glDeleteTextures(1, &texture);
    }();
  }
  texture = kUntouched;
}

TEST_F(LoadTextureTest, EmptyImagesSucceedWithANameAndNoImage)
{
  TgaHeader flat;
  flat.width = 16;
  flat.height = 0;
  flat.depth = 32;
  using Reader =
      bool (*)(const std::string&, std::uint32_t&, bool, std::uint32_t, std::uint32_t, bool);
  // The readers are called directly, because their bool result is part of what is checked.
  struct Case {
    const char* name;
    Reader reader;
    Bytes file;
  };
  // A bitmap's sides are the low 16 bits of its fields.
  BmpHeader flatBmp;
  flatBmp.width = 4;
  BmpHeader tallBmp = flatBmp;
  // 65536 is 0x10000, whose low 16 bits are 0, so this bitmap counts as 4 x 0.
  tallBmp.height = 65536;
  const Case cases[] = {{"empty.jpg", LoadJPGTexture, {}},
                        {"flat.tga", LoadTGATexture, TgaFile(flat, {})},
                        {"flat.bmp", LoadBMPTexture, BmpFile(flatBmp, {}, {})},
                        {"height 65536.bmp", LoadBMPTexture, BmpFile(tallBmp, {}, {})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageRecorder messages;
    std::uint32_t name = kUntouched;
    const bool loaded =
        c.reader(folder.Write(c.name, c.file), name, false, GL_LINEAR, GL_LINEAR, false);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(name, kUntouched);
    EXPECT_NE(name, 0u);
    // A name becomes a texture only when it is first bound. The reader must therefore have made
    // the name without binding it.
    EXPECT_FALSE(glIsTexture(name));
    // Texturing still being off shows that the reader left the GL state alone for an image without
    // pixels.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
  }
}

TEST_F(LoadTextureTest, ReadsEachKindFromTheProgramsResources)
{
  struct Case {
    const char* fileName;
    GLint width, height, internalFormat;
    Bytes exact; // empty for the JPEG, whose colours come back only nearly
  };
  const Case cases[] = {
      {"font.tga", 2, 2, GL_RGBA8, Buffer(2, TgaResourcePixels(), true)},
      {"font.bmp", 4, 2, GL_RGB8, Buffer(4, BmpResourcePixels(), false)},
      {"font.jpg", 8, 8, GL_RGBA8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    [&] {
      texture = kUntouched;
      // No file is written in this test; the true argument sends the reader to the resources,
      // where the name selects the image.
      ASSERT_TRUE(Load(c.fileName, true));
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), c.width);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), c.height);
      // Reading back in the texture's own channel count gives rows of the same length as the
      // expected buffer.
      const GLenum format = c.internalFormat == GL_RGBA8 ? GL_RGBA : GL_RGB;
      if (c.exact.empty()) {
        const std::vector<std::uint8_t> image = Image(GL_TEXTURE_2D, format);
        EXPECT_TRUE(jpegRowsAre(image, 8, 0, 4, kResourceBottom));
        EXPECT_TRUE(jpegRowsAre(image, 8, 4, 8, kResourceTop));
      } else {
        EXPECT_EQ(Image(GL_TEXTURE_2D, format), c.exact);
      }
      glDeleteTextures(1, &texture);
    }();
  }
  texture = kUntouched;
}

// Only the low 16 bits of a bitmap's width count: 65536 + 4 is 4 wide, and
// 65536 is 0 wide, which CreateTexture binds with no image, as GLU makes none.
TEST_F(LoadTextureTest, BmpWidthIsTheLow16BitsOfItsField)
{
  const std::vector<Rgba> pixels = Pattern(4, 2);
  BmpHeader wide;
  wide.width = 65536 + 4;
  wide.height = 2;
  BmpHeader none = wide;
  // The height stays 2, so only the width comes to nothing.
  none.width = 65536;
  ASSERT_TRUE(Load(folder.Write("wide.bmp", BmpFile(wide, {}, BmpRows(4, pixels)))));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
  EXPECT_EQ(Image(GL_TEXTURE_2D, GL_RGB), Buffer(4, pixels, false));
  // Deleted here because the next load overwrites the name, after which TearDown could no longer
  // reach this texture.
  glDeleteTextures(1, &texture);

  texture = kUntouched;
  ASSERT_TRUE(Load(folder.Write("none.bmp", BmpFile(none, {}, BmpRows(4, pixels)))));
  // Unlike the images of no height above, this one is bound, and its level 0 reports a width of 0.
  EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_2D), GLint(texture));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 0);
}

// An image with a side longer than the driver takes loads all the same: GLU
// scales it down to what the driver takes, as it scales any side that is no
// power of two. Level 0 is then the largest power of two within both the
// image's side and the driver's limit, and the image's left end is still at
// the left and its right end at the right.
TEST_F(LoadTextureTest, ImagesLongerThanTheDriverTakesLoadScaledDown)
{
  const GLint largest = StateValue(GL_MAX_TEXTURE_SIZE);
  // The widest case below is 65535, the most a 16-bit side can hold.
  if (largest >= 65535)
    GTEST_SKIP() << "no image can be wider than this driver takes";
  const Rgba left{200, 40, 30}, right{20, 60, 220};
  // Flat colours on each half keep their value when scaled, so the ends can be compared exactly.
  // An odd width gives the spare pixel to the right: 65535 splits into 32767 and 32768.
  const auto halves = [&](int width, int height) {
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(x < width / 2 ? left : right);
    return pixels;
  };
  // One row of three samples a pixel, as a colour JPEG takes them.
  const auto jpegHalves = [&](int width) {
    Bytes samples;
    for (const Rgba& p : halves(width, 1))
      samples.insert(samples.end(), {p.r, p.g, p.b});
    return JpegFile(width, 1, JpegKind::Colour, samples);
  };
  struct Case {
    const char* name;
    std::string fileName;
    Bytes file;
    int width, height;
    int tolerance;
  };
  const Case cases[] = {
      {"TGA 20000 x 1", "wide.tga", TgaImage(20000, 1, 24, halves(20000, 1)), 20000, 1, 0},
      {"TGA 65535 x 1", "widest.tga", TgaImage(65535, 1, 32, halves(65535, 1)), 65535, 1, 0},
      {"TGA 20000 x 2", "wide2.tga", TgaImage(20000, 2, 32, halves(20000, 2)), 20000, 2, 0},
      {"BMP 20000 x 2", "wide.bmp", BmpImage(20000, 2, halves(20000, 2)), 20000, 2, 0},
      {"JPEG 20000 x 1", "wide.jpg", jpegHalves(20000), 20000, 1, kJpegTolerance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      texture = kUntouched;
      ASSERT_TRUE(Load(folder.Write(c.fileName, c.file)));
      // Finds the largest power of two within both limits. For a width of 20000 and a limit of
      // 16384 it stops at 16384; with a limit of 32768 it still stops there, as 32768 exceeds
      // 20000.
      GLint side = 1;
      while (side * 2 <= std::min(c.width, largest))
        side *= 2;
      const GLenum kind = c.height == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
      EXPECT_EQ(StateValue(c.height == 1 ? GL_TEXTURE_BINDING_1D : GL_TEXTURE_BINDING_2D),
                GLint(texture));
      EXPECT_EQ(LevelValue(kind, 0, GL_TEXTURE_WIDTH), side);
      if (c.height > 1) {
        // The only such height is 2, already a power of two, so it must come through unscaled.
        EXPECT_EQ(LevelValue(kind, 0, GL_TEXTURE_HEIGHT), c.height);
      }
      // Asking for RGBA even where the texture has no alpha keeps the step at four bytes a pixel
      // for all cases.
      const std::vector<std::uint8_t> image = Image(kind, GL_RGBA);
      const auto near = [&](std::size_t pixel, const Rgba& expected) {
        const std::uint8_t* at = &image[pixel * 4];
        return std::abs(at[0] - expected.r) <= c.tolerance &&
               std::abs(at[1] - expected.g) <= c.tolerance &&
               std::abs(at[2] - expected.b) <= c.tolerance;
      };
      EXPECT_TRUE(near(0, left)) << "the left end is no longer the image's left";
      // Pixel side - 1 is the last one of row 0, also where the image has two rows.
      EXPECT_TRUE(near(std::size_t(side) - 1, right)) << "the right end is not the image's right";
      glDeleteTextures(1, &texture);
    }();
  }
  texture = kUntouched;
}
