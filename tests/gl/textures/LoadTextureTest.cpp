#include "tests/gl/GLContext.h"
#include "tests/gl/textures/TextureGL.h"

#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TextureResources.h"
#include "tests/fixtures/TextureTestSupport.h"
#include "textures/Textures.h"

#include <cstdlib>

using namespace fixtures;
using namespace texturegl;

namespace {

constexpr std::uint32_t kUntouched = 4242;
// JPEG at quality 100 without subsampling brings flat colours back this close.
constexpr int kJpegTolerance = 3;

class LoadTextureTest : public GLTest {
protected:
  void TearDown() override
  {
    if (context && context->Valid()) {
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      if (texture != kUntouched)
        glDeleteTextures(1, &texture);
    }
    GLTest::TearDown();
  }

  // Loads through the front end with the font's filters; true when a texture
  // name came back and nothing was shown.
  ::testing::AssertionResult Load(const std::string& fileName, bool fromResource = false)
  {
    MessageRecorder messages;
    LoadTexture(fileName, texture, fromResource, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    if (!messages.shown.empty())
      return ::testing::AssertionFailure() << "shown: " << messages.shown[0].text;
    if (texture == kUntouched)
      return ::testing::AssertionFailure() << "no texture";
    return ::testing::AssertionSuccess();
  }

  ScratchFolder folder;
  GLuint texture = kUntouched;
};

// Each channel within tolerance of the expected band colour, alpha exactly 255.
::testing::AssertionResult jpegRowsAre(const std::vector<std::uint8_t>& image, int width,
                                       int fromRow, int toRow, const Rgba& expected)
{
  for (int row = fromRow; row < toRow; ++row)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel =
          &image[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
      const int want[] = {expected.r, expected.g, expected.b};
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - want[c]) > kJpegTolerance)
          return ::testing::AssertionFailure()
                 << "row " << row << ", x " << x << ", channel " << c << " is " << int(pixel[c]);
      if (pixel[3] != 255)
        return ::testing::AssertionFailure()
               << "row " << row << ", x " << x << " alpha " << int(pixel[3]);
    }
  return ::testing::AssertionSuccess();
}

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
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, LastLevel(256, 256), GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(ParameterValue(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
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
  TgaHeader topLeft;
  topLeft.width = 4;
  topLeft.height = 4;
  topLeft.depth = 24;
  topLeft.descriptor = 0x20;
  TgaHeader packed = topLeft;
  packed.imageType = 10;
  packed.descriptor = 0;
  const std::vector<Rgba> pattern = Pattern(4, 4);
  const Rgba red{255, 0, 0}, green{0, 255, 0};
  std::vector<Rgba> runs(16, red);
  std::fill(runs.begin() + 6, runs.end(), green);
  BmpHeader withPalette;
  withPalette.width = 4;
  withPalette.height = 4;
  withPalette.coloursUsed = 2;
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
  struct Case {
    const char* name;
    Reader reader;
    Bytes file;
  };
  // A bitmap's sides are the low 16 bits of its fields.
  BmpHeader flatBmp;
  flatBmp.width = 4;
  BmpHeader tallBmp = flatBmp;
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
    EXPECT_FALSE(glIsTexture(name));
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
      ASSERT_TRUE(Load(c.fileName, true));
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), c.width);
      EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), c.height);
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
  none.width = 65536;
  ASSERT_TRUE(Load(folder.Write("wide.bmp", BmpFile(wide, {}, BmpRows(4, pixels)))));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
  EXPECT_EQ(Image(GL_TEXTURE_2D, GL_RGB), Buffer(4, pixels, false));
  glDeleteTextures(1, &texture);

  texture = kUntouched;
  ASSERT_TRUE(Load(folder.Write("none.bmp", BmpFile(none, {}, BmpRows(4, pixels)))));
  EXPECT_EQ(StateValue(GL_TEXTURE_BINDING_2D), GLint(texture));
  EXPECT_EQ(LevelValue(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 0);
}

// A picture that no texture of this context could hold is refused with the
// load message before it is decoded; one of the largest side still loads.
TEST_F(LoadTextureTest, JpegLongerThanTheContextTakesIsRefused)
{
  const GLint largest = StateValue(GL_MAX_TEXTURE_SIZE);
  if (largest >= 65535)
    GTEST_SKIP() << "a JPEG cannot be larger than this driver takes";
  const Bytes jpeg = JpegFile(8, 1, JpegKind::Grey, Bytes(8, 77));
  struct Case {
    const char* name;
    int width, height;
    bool loads;
  };
  const Case cases[] = {
      {"largest side wide", largest, 1, true},
      {"one wider", largest + 1, 1, false},
      {"one higher", 1, largest + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const std::string fileName = folder.Write("side.jpg", WithFrameSize(jpeg, c.width, c.height));
      MessageRecorder messages;
      texture = kUntouched;
      LoadTexture(fileName, texture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
      if (c.loads) {
        EXPECT_TRUE(messages.shown.empty());
        ASSERT_NE(texture, kUntouched);
        EXPECT_EQ(LevelValue(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), c.width);
        glDeleteTextures(1, &texture);
        return;
      }
      EXPECT_EQ(texture, kUntouched);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, "Couldn't load JPG - \"" + fileName + "\"");
    }();
  }
  texture = kUntouched;
}
