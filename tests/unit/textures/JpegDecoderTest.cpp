#include "textures/JpegDecoder.h"

#include "tests/fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace fixtures;

namespace {

// Quality 100 with no subsampling brings flat areas back within a few steps.
constexpr int kTolerance = 3;

const Rgba kRed{220, 30, 40};
const Rgba kBlue{20, 60, 230};

::testing::AssertionResult near(const std::uint8_t* pixel, const Rgba& expected)
{
  const int want[] = {expected.r, expected.g, expected.b};
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(pixel[c]) - want[c]) > kTolerance)
      return ::testing::AssertionFailure()
             << "channel " << c << " is " << int(pixel[c]) << ", expected " << want[c];
  return ::testing::AssertionSuccess();
}

} // namespace

TEST(JpegDecoder, PutsTheBottomPictureRowFirstWithAlpha255)
{
  constexpr int kWidth = 640, kHeight = 480;
  const JpegDecoded decoded =
      DecodeJpeg(JpegFile(kWidth, kHeight, JpegKind::Colour, TwoBands(kWidth, kHeight, kRed, kBlue)));
  ASSERT_EQ(decoded.Refusal, JpegRefusal::None);
  const DecodedImage& image = decoded.Image;
  EXPECT_EQ(image.Width, kWidth);
  EXPECT_EQ(image.Height, kHeight);
  EXPECT_EQ(image.Format, kFormatRGBA);
  ASSERT_EQ(image.Pixels.size(), std::size_t(kWidth) * kHeight * 4);
  for (int row = 0; row < kHeight; ++row) {
    // Buffer rows below the middle hold the picture's bottom band.
    const Rgba& expected = row < kHeight / 2 ? kBlue : kRed;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* pixel = &image.Pixels[(std::size_t(row) * kWidth + std::size_t(x)) * 4];
      ASSERT_TRUE(near(pixel, expected)) << "row " << row << ", x " << x;
      ASSERT_EQ(pixel[3], 255) << "row " << row << ", x " << x;
    }
  }
}

TEST(JpegDecoder, GreyGivesEqualRedGreenAndBlue)
{
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"8 x 8", 8, 8}, {"one row high", 5, 1}, {"odd sizes", 13, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples;
    for (int i = 0; i < c.width * c.height; ++i)
      samples.push_back(std::uint8_t(i * 37 % 256));
    const JpegDecoded decoded = DecodeJpeg(JpegFile(c.width, c.height, JpegKind::Grey, samples));
    ASSERT_EQ(decoded.Refusal, JpegRefusal::None);
    EXPECT_EQ(decoded.Image.Width, c.width);
    EXPECT_EQ(decoded.Image.Height, c.height);
    ASSERT_EQ(decoded.Image.Pixels.size(), std::size_t(c.width * c.height) * 4);
    for (std::size_t i = 0; i < decoded.Image.Pixels.size(); i += 4) {
      const std::uint8_t* pixel = &decoded.Image.Pixels[i];
      ASSERT_EQ(pixel[0], pixel[1]) << "pixel " << i / 4;
      ASSERT_EQ(pixel[0], pixel[2]) << "pixel " << i / 4;
      ASSERT_EQ(pixel[3], 255) << "pixel " << i / 4;
    }
  }
}

TEST(JpegDecoder, NoBytesIsAnEmptyPicture)
{
  const JpegDecoded decoded = DecodeJpeg({});
  EXPECT_EQ(decoded.Refusal, JpegRefusal::None);
  EXPECT_EQ(decoded.Image.Width, 0);
  EXPECT_EQ(decoded.Image.Height, 0);
  EXPECT_TRUE(decoded.Image.Pixels.empty());
}

TEST(JpegDecoder, RefusesWhatItCannotLoad)
{
  struct Case {
    const char* name;
    Bytes file;
    JpegRefusal refusal;
  };
  const std::string text = "This is a plain text file, not a picture.\n";
  const Case cases[] = {
      {"plain text", Bytes(text.begin(), text.end()), JpegRefusal::NotJpeg},
      {"start of image only", Bytes{0xFF, 0xD8}, JpegRefusal::NotJpeg},
      {"one byte", Bytes{0xFF}, JpegRefusal::NotJpeg},
      {"CMYK", JpegFile(8, 8, JpegKind::Cmyk, Bytes(8 * 8 * 4, 90)), JpegRefusal::ColourSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegDecoded decoded = DecodeJpeg(c.file);
    EXPECT_EQ(decoded.Refusal, c.refusal);
    EXPECT_TRUE(decoded.Image.Pixels.empty());
  }
}

// Cut before its first scan header, a file has no header to load. Cut inside
// a baseline file's picture data, it still decodes to full size (libjpeg's
// warnings about the missing data are ignored). Anywhere else libjpeg may load
// the header and then raise; whatever it does, nothing is half-made.
TEST(JpegDecoder, SurvivesBeingCutAtEveryByte)
{
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes file =
        JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue), {.progressive = progressive});
    const JpegSegment scan = FindJpegSegment(file, 0xDA);
    ASSERT_GT(scan.size, 0u);
    for (std::size_t length = 1; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      try {
        const JpegDecoded decoded = DecodeJpeg({file.data(), length});
        if (length <= scan.offset) {
          EXPECT_EQ(decoded.Refusal, JpegRefusal::NotJpeg);
        }
        if (!progressive && length >= scan.offset + scan.size) {
          EXPECT_EQ(decoded.Refusal, JpegRefusal::None);
        }
        const std::size_t expectedBytes = decoded.Refusal == JpegRefusal::None ? 16u * 8u * 4u : 0u;
        EXPECT_EQ(decoded.Image.Pixels.size(), expectedBytes);
      } catch (const EJPEG&) {
        EXPECT_GT(length, scan.offset) << "raised before a header could load";
        EXPECT_TRUE(progressive || length < scan.offset + scan.size)
            << "a baseline picture cut in its data raised";
      }
    }
  }
}

TEST(JpegDecoder, RaisesAFatalErrorMetWhileDecoding)
{
  // A second frame header after the picture: the header loads, and libjpeg
  // stops with a fatal error when it reaches it on the way to the end.
  Bytes file = JpegFile(8, 8, JpegKind::Colour, TwoBands(8, 8, kRed, kBlue));
  const JpegSegment frame = FindJpegSegment(file, 0xC0);
  ASSERT_GT(frame.size, 0u);
  const Bytes frameHeader(file.begin() + std::ptrdiff_t(frame.offset),
                          file.begin() + std::ptrdiff_t(frame.offset + frame.size));
  file.insert(file.end() - 2, frameHeader.begin(), frameHeader.end());
  try {
    DecodeJpeg(file);
    FAIL() << "no error was raised";
  } catch (const EJPEG& error) {
    EXPECT_STRNE(error.what(), "");
  }
}
