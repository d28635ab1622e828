/*
 * Builds BMP files in memory from a header, a palette and pixel rows, and checks what DecodeBmp
 * makes of them. A file that decodes has refusal None and an image with sides and pixels; a
 * refused one names its reason and has no pixels. Many cases start from one 4 x 2 picture whose
 * rows take 24 bytes and change a few header fields, so that the outcome can be traced to those
 * fields.
 */
#include "textures/BmpDecoder.h"

#include "tests/fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <climits>

using namespace fixtures;

namespace {

// The other fields keep their defaults, which describe a picture that decodes, so a test sets only
// what it is about.
BmpHeader headerOf(int width, int height)
{
  BmpHeader header;
  header.width = width;
  header.height = height;
  return header;
}

// The rows of a stored picture in the opposite order.
std::vector<Rgba> turnedOver(int width, const std::vector<Rgba>& pixels)
{
  std::vector<Rgba> out;
  // Row is tested before it is lowered, so the unsigned counter reaches 0 without wrapping inside
  // the loop. With 8 pixels of width 4 it takes row 1, pixels 4 to 7, and then row 0. The width
  // must not be 0.
  for (std::size_t row = pixels.size() / std::size_t(width); row-- > 0;)
    out.insert(out.end(), pixels.begin() + std::ptrdiff_t(row * std::size_t(width)),
               pixels.begin() + std::ptrdiff_t((row + 1) * std::size_t(width)));
  return out;
}

} // namespace

TEST(BmpDecoder, SixtyFourByThirtyTwoReadsItsPixelsFromOffset54)
{
  const std::vector<Rgba> pixels = Pattern(64, 32);
  const Bytes file = BmpImage(64, 32, pixels);
  // Headers of 54 bytes and 32 rows of 64 x 3 = 192 bytes. As 192 is a multiple of 4, the rows
  // need no padding.
  ASSERT_EQ(file.size(), 54u + 6144u);
  const BmpDecoded decoded = DecodeBmp(file);
  ASSERT_EQ(decoded.Refusal, BmpRefusal::None);
  EXPECT_EQ(decoded.Image.Width, 64);
  EXPECT_EQ(decoded.Image.Height, 32);
  EXPECT_EQ(decoded.Image.Format, kFormatRGB);
  EXPECT_EQ(decoded.Image.Pixels.size(), 6144u);
  EXPECT_EQ(decoded.Image.Pixels, Buffer(64, pixels, false));
}

TEST(BmpDecoder, TakesPixelsRightAfterThePalette)
{
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    std::vector<Rgba> rows; // buffer order
  };
  const std::vector<Rgba> fourByTwo = Pattern(4, 2);
  const Bytes fourByTwoRows = BmpRows(4, fourByTwo);
  // Two palette entries of 4 bytes put the pixels at 54 + 8 = 62, whatever the data offset field
  // says. The 0x77 filler would turn up in the decoded pixels if they were read from 54.
  auto withPalette = [&](std::uint32_t dataOffset) {
    BmpHeader header = headerOf(4, 2);
    header.coloursUsed = 2;
    header.dataOffset = dataOffset;
    return BmpFile(header, Bytes(8, 0x77), fourByTwoRows);
  };
  BmpHeader exactSize = headerOf(4, 2);
  // Two rows of 4 x 3 = 12 bytes make exactly 24. The larger size of 30 below is accepted only
  // because its case adds 6 bytes, so that the file really holds that many.
  exactSize.imageSize = 24;
  BmpHeader largerSize = headerOf(4, 2);
  largerSize.imageSize = 30;
  BmpHeader longInfo = headerOf(4, 2);
  // The 54 header bytes include 40 of info header, so a size of 108 means 68 more bytes to skip
  // before the pixels. The case supplies them as 0x33 filler.
  longInfo.infoHeaderSize = 108;
  const std::vector<Rgba> threeByTwo = Pattern(3, 2);
  const std::vector<Rgba> oneByThree = Pattern(1, 3);

  const Case cases[] = {
      {"palette of 2: pixels at offset 62", withPalette(62), 4, 2, fourByTwo},
      {"palette of 2, data offset 54 ignored", withPalette(54), 4, 2, fourByTwo},
      {"palette of 2, data offset 4000 ignored", withPalette(4000), 4, 2, fourByTwo},
      {"image size given exactly", BmpFile(exactSize, {}, fourByTwoRows), 4, 2, fourByTwo},
      {"image size beyond the rows", BmpFile(largerSize, {}, joined({fourByTwoRows, Bytes(6, 1)})),
       4, 2, fourByTwo},
      {"3 wide: 9-byte rows padded to 12", BmpImage(3, 2, threeByTwo), 3, 2, threeByTwo},
      {"1 wide: 3-byte rows padded to 4", BmpImage(1, 3, oneByThree), 1, 3, oneByThree},
      {"top-down rows turned over", BmpFile(headerOf(4, -2), {}, fourByTwoRows), 4, 2,
       turnedOver(4, fourByTwo)},
      {"108-byte info header skipped",
       BmpFile(longInfo, {}, joined({Bytes(68, 0x33), fourByTwoRows})), 4, 2, fourByTwo},
      {"bytes after the pixels ignored", joined({BmpImage(4, 2, fourByTwo), Bytes(9, 0x44)}), 4, 2,
       fourByTwo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const BmpDecoded decoded = DecodeBmp(c.file);
      ASSERT_EQ(decoded.Refusal, BmpRefusal::None);
      EXPECT_EQ(decoded.Image.Width, c.width);
      EXPECT_EQ(decoded.Image.Height, c.height);
      EXPECT_EQ(decoded.Image.Pixels, Buffer(c.width, c.rows, false));
    }();
  }
}

// The texture's sides are the low 16 bits of the signed fields (of the
// height's magnitude for top-down rows); a side of 0 is an empty image that
// still decodes, as CreateTexture makes a name without an image for it.
TEST(BmpDecoder, SidesAreTheLow16BitsOfTheFields)
{
  struct Case {
    const char* name;
    std::int32_t width, height;
    int decodedWidth, decodedHeight;
    bool turnedOver;
  };
  // For top-down rows the sign is dropped before the low 16 bits are taken: -(65536 + 2) becomes
  // 65538 and then 2. The most negative height has the magnitude 2^31, whose low 16 bits are 0.
  const Case cases[] = {
      {"width 65536 + 4", 65536 + 4, 2, 4, 2, false},
      {"width -65532: bits FFFF0004", -65532, 2, 4, 2, false},
      {"height 65536 + 2", 4, 65536 + 2, 4, 2, false},
      {"height -(65536 + 2), top-down", 4, -(65536 + 2), 4, 2, true},
      {"width 0", 0, 2, 0, 2, false},
      {"width 65536", 65536, 2, 0, 2, false},
      {"height 0", 4, 0, 4, 0, false},
      {"height 65536", 4, 65536, 4, 0, false},
      {"height -65536", 4, -65536, 4, 0, true},
      {"most negative height", 4, INT_MIN, 4, 0, true},
  };
  const std::vector<Rgba> fourByTwo = Pattern(4, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      // The rows of a 4 x 2 image and nothing more: whatever the sides come to,
      // no more than these may be read.
      const BmpDecoded decoded =
          DecodeBmp(BmpFile(headerOf(c.width, c.height), {}, BmpRows(4, fourByTwo)));
      ASSERT_EQ(decoded.Refusal, BmpRefusal::None);
      EXPECT_EQ(decoded.Image.Width, c.decodedWidth);
      EXPECT_EQ(decoded.Image.Height, c.decodedHeight);
      // With a side of 0 there are no rows to compare, so the case ends once the image is known to
      // be empty.
      if (c.decodedWidth == 0 || c.decodedHeight == 0) {
        EXPECT_TRUE(decoded.Image.Pixels.empty());
        return;
      }
      EXPECT_EQ(decoded.Image.Pixels,
                Buffer(4, c.turnedOver ? turnedOver(4, fourByTwo) : fourByTwo, false));
    }();
  }
}

TEST(BmpDecoder, RefusesEveryHeaderCutShort)
{
  const Bytes file = BmpImage(4, 1, Pattern(4, 1));
  // The file itself is complete and would decode; only the length handed over is cut, from 0 up to
  // one byte less than both headers need.
  for (std::size_t length = 0; length < kBmpHeadersBytes; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(DecodeBmp({file.data(), length}).Refusal, BmpRefusal::ShortHeader);
  }
}

TEST(BmpDecoder, RefusesHostileFiles)
{
  struct Case {
    const char* name;
    BmpHeader header;
    Bytes rest; // palette and pixels
    BmpRefusal refusal;
  };
  // Applies one change to a fresh header of a 4 x 2 picture, so the cases do not affect each
  // other.
  auto with = [](auto change) {
    BmpHeader header = headerOf(4, 2);
    change(header);
    return header;
  };
  // These 24 bytes set the limits for the size cases: an image size of 12 is less than the rows
  // need, and 25 is one byte more than the file has.
  const Bytes rows = BmpRows(4, Pattern(4, 2));
  const Case cases[] = {
      {"12-byte info header", with([](BmpHeader& h) { h.infoHeaderSize = 12; }), rows,
       BmpRefusal::Unsupported},
      {"8 bits a pixel", with([](BmpHeader& h) { h.bitsPerPixel = 8; }), rows,
       BmpRefusal::Unsupported},
      {"16 bits a pixel", with([](BmpHeader& h) { h.bitsPerPixel = 16; }), rows,
       BmpRefusal::Unsupported},
      {"32 bits a pixel", with([](BmpHeader& h) { h.bitsPerPixel = 32; }), rows,
       BmpRefusal::Unsupported},
      {"0 bits a pixel", with([](BmpHeader& h) { h.bitsPerPixel = 0; }), rows,
       BmpRefusal::Unsupported},
      {"run-length compressed", with([](BmpHeader& h) { h.compression = 1; }), rows,
       BmpRefusal::Unsupported},
      {"bit fields", with([](BmpHeader& h) { h.compression = 3; }), rows, BmpRefusal::Unsupported},
      {"negative width: low 16 bits 65532 wide", with([](BmpHeader& h) { h.width = -4; }), rows,
       BmpRefusal::ShortPixelData},
      {"info header size past the end", with([](BmpHeader& h) { h.infoHeaderSize = 0xFFFFFFFF; }),
       rows, BmpRefusal::ShortHeader},
      {"palette cut short", with([](BmpHeader& h) { h.coloursUsed = 2; }), Bytes(4, 0),
       BmpRefusal::ShortPalette},
      // 4 x 2^30 wraps to 0 in 32 bits, which would put the pixels at 54.
      {"2^30 colours used", with([](BmpHeader& h) { h.coloursUsed = 0x40000000; }), rows,
       BmpRefusal::ShortPalette},
      {"pixels one byte short", headerOf(4, 2), Bytes(rows.begin(), rows.end() - 1),
       BmpRefusal::ShortPixelData},
      {"image size smaller than the rows", with([](BmpHeader& h) { h.imageSize = 12; }), rows,
       BmpRefusal::ShortPixelData},
      {"image size beyond the file", with([](BmpHeader& h) { h.imageSize = 25; }), rows,
       BmpRefusal::ShortPixelData},
      {"3 wide with unpadded rows", headerOf(3, 2), Bytes(18, 0x10), BmpRefusal::ShortPixelData},
      {"65535 x 65535, no data", headerOf(65535, 65535), {}, BmpRefusal::ShortPixelData},
      {"65535 x -65535, image size 1", with([](BmpHeader& h) {
         // A row of 65535 pixels takes 196605 bytes, padded to 196608, and 65535 such rows come to
         // about 12.9 billion bytes. That does not fit in 32 bits, so the size has to be worked
         // out in a wider type for the refusal to be reliable. The image size of 1 must not stand
         // in for it.
         h.width = 65535;
         h.height = -65535;
         h.imageSize = 1;
       }),
       rows, BmpRefusal::ShortPixelData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The palette argument stays empty, so any palette bytes come out of rest. With 2 colours used
    // the palette needs 8 bytes and the 4 given are too few.
    const BmpDecoded decoded = DecodeBmp(BmpFile(c.header, {}, c.rest));
    EXPECT_EQ(decoded.Refusal, c.refusal);
    EXPECT_TRUE(decoded.Image.Pixels.empty());
  }
}
