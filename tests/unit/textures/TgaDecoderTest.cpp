/*
 * Checks the TGA decoder on images built in memory, both stored (type 2) and packed in run-length
 * packets (type 10). Accepted files must give the exact pixel buffer, row padding included;
 * refused ones must give the right reason and no pixels. DecodeTga takes a whole file, while
 * ReadTgaHeader, CheckTgaSize and DecodeTgaPixels are also tested as separate steps: the header
 * yields a layout, the layout bounds the data size, and the pixels are decoded from the data after
 * the header and image ID.
 */
#include "textures/TgaDecoder.h"

#include "tests/fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The three colour channels differ, so a swap of red and blue shows. The alpha of 128 shows in
// 32-bit images whether alpha is carried over; 24-bit ones drop it.
const Rgba kRed{250, 10, 20, 128};
const Rgba kTeal{5, 140, 160, 255};

} // namespace

TEST(TgaDecoder, DecodesStoredRowsIntoPaddedRgbRows)
{
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    bool alpha;
    std::vector<Rgba> pixels; // stored order
  };
  const std::vector<Rgba> twoByTwo = Pattern(2, 2);
  const std::vector<Rgba> threeByTwo = Pattern(3, 2);
  // The expected pixels stay in stored order, so a decoder that turned the rows over for a
  // top-left origin would fail.
  TgaHeader topLeft = TgaHeaderOf(3, 2, 32);
  topLeft.descriptor = 0x28; // origin top-left, 8 alpha bits
  TgaHeader originMoved = TgaHeaderOf(2, 2, 24);
  originMoved.xOrigin = 7;
  originMoved.yOrigin = 9;
  // A TGA footer of 26 bytes: 8 for two offsets, then the 18-byte signature. The decoder has its
  // 12 pixel bytes before it gets here and must not mind the rest.
  const Bytes footer = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                        'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
  // 3 x 3, packets crossing both row ends: 4 pixels, then 3, then 2.
  const std::vector<Rgba> literal = Pattern(3, 1);
  // The run of 4 fills the first row and one pixel of the second, the literal packet takes the
  // next two and the first of the third row, and the last run ends the image.
  const std::vector<Rgba> crossing = {kRed,       kRed,       kRed,  kRed, literal[0],
                                      literal[1], literal[2], kTeal, kTeal};
  const Bytes crossingPackets24 =
      joined({TgaRun(4, kRed, 24), TgaLiteral(literal, 24), TgaRun(2, kTeal, 24)});
  const Bytes crossingPackets32 =
      joined({TgaRun(4, kRed, 32), TgaLiteral(literal, 32), TgaRun(2, kTeal, 32)});

  // clang-format off
  const Case cases[] = {
      {"24 bit, 6-byte rows padded to 8", TgaImage(2, 2, 24, twoByTwo), 2, 2, false, twoByTwo},
      {"32 bit", TgaImage(3, 2, 32, threeByTwo), 3, 2, true, threeByTwo},
      {"image ID of 10 bytes skipped",
       TgaFile(TgaHeaderOf(2, 2, 24), TgaPixels(twoByTwo, 24), Bytes(10, 0x55)), 2, 2, false,
       twoByTwo},
      {"top-left origin bits ignored", TgaFile(topLeft, TgaPixels(threeByTwo, 32)), 3, 2, true,
       threeByTwo},
      {"origin fields ignored", TgaFile(originMoved, TgaPixels(twoByTwo, 24)), 2, 2, false,
       twoByTwo},
      {"footer after the pixels ignored", joined({TgaImage(2, 2, 24, twoByTwo), footer}), 2, 2,
       false, twoByTwo},
      {"24-bit packets across row ends", TgaFile(TgaHeaderOf(3, 3, 24, 10), crossingPackets24), 3,
       3, false, crossing},
      {"32-bit packets across row ends", TgaFile(TgaHeaderOf(3, 3, 32, 10), crossingPackets32), 3,
       3, true, crossing},
      {"run past the last pixel is cut", TgaFile(TgaHeaderOf(2, 2, 24, 10), TgaRun(128, kTeal, 24)),
       2, 2, false, std::vector<Rgba>(4, kTeal)},
      {"literal past the last pixel is cut",
       TgaFile(TgaHeaderOf(2, 1, 32, 10), TgaLiteral({kRed, kTeal, kRed}, 32)), 2, 1, true,
       {kRed, kTeal}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const TgaDecoded decoded = DecodeTga(c.file);
      ASSERT_EQ(decoded.Refusal, TgaRefusal::None);
      EXPECT_EQ(decoded.Image.Width, c.width);
      EXPECT_EQ(decoded.Image.Height, c.height);
      EXPECT_EQ(decoded.Image.Format, c.alpha ? kFormatRGBA : kFormatRGB);
      // Compares the whole buffer with its padding: a 24-bit row of 2 pixels has 6 bytes of colour
      // and 2 of padding.
      EXPECT_EQ(decoded.Image.Pixels, Buffer(c.width, c.pixels, c.alpha));
    }();
  }
}

TEST(TgaDecoder, RunLengthImageEqualsItsUncompressedTwin)
{
  const std::vector<Rgba> pixels = {kRed, kRed, kRed, kTeal, kTeal, kRed};
  const Bytes packets = joined({TgaRun(3, kRed, 24), TgaRun(2, kTeal, 24), TgaLiteral({kRed}, 24)});
  const TgaDecoded packed = DecodeTga(TgaFile(TgaHeaderOf(2, 3, 24, 10), packets));
  const TgaDecoded plain = DecodeTga(TgaImage(2, 3, 24, pixels));
  // Both must have decoded first, or two refused images with empty buffers would pass as equal.
  ASSERT_EQ(packed.Refusal, TgaRefusal::None);
  ASSERT_EQ(plain.Refusal, TgaRefusal::None);
  EXPECT_EQ(packed.Image.Pixels, plain.Image.Pixels);
}

// A side of 0 is no reason for refusal: such an image needs no data, not even a first packet when
// packed, and keeps the other side as the header gave it.
TEST(TgaDecoder, EmptyImagesDecodeToNoPixels)
{
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
  };
  const Case cases[] = {
      {"height 0", TgaFile(TgaHeaderOf(4, 0, 24), {}), 4, 0},
      {"width 0", TgaFile(TgaHeaderOf(0, 3, 32), {}), 0, 3},
      {"packed, height 0, no packets", TgaFile(TgaHeaderOf(5, 0, 24, 10), {}), 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const TgaDecoded decoded = DecodeTga(c.file);
      ASSERT_EQ(decoded.Refusal, TgaRefusal::None);
      EXPECT_EQ(decoded.Image.Width, c.width);
      EXPECT_EQ(decoded.Image.Height, c.height);
      EXPECT_TRUE(decoded.Image.Pixels.empty());
    }();
  }
}

TEST(TgaDecoder, RefusesEveryHeaderCutShort)
{
  const Bytes file = TgaImage(2, 2, 24, Pattern(2, 2));
  // The header is 18 bytes long, so this tries each shorter length, 0 included. The span covers
  // only the first bytes of a file that is otherwise whole.
  for (std::size_t length = 0; length < 18; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(DecodeTga({file.data(), length}).Refusal, TgaRefusal::ShortHeader);
  }
}

TEST(TgaDecoder, RefusesHostileFiles)
{
  struct Case {
    const char* name;
    Bytes file;
    TgaRefusal refusal;
  };
  // One pixel with 4 bytes of data, enough for any depth up to 32 bits, so that the header field
  // is to blame and not the size.
  auto withType = [](int imageType, int colourMapType, int depth) {
    TgaHeader header = TgaHeaderOf(1, 1, depth, imageType);
    header.colourMapType = std::uint8_t(colourMapType);
    return TgaFile(header, Bytes(4, 0));
  };
  // The header announces an ID of 10 bytes and only 5 follow.
  Bytes shortId = TgaHeaderBytes(TgaHeaderOf(1, 1, 24));
  shortId[0] = 10;
  shortId.insert(shortId.end(), 5, 0);
  const Bytes twoByTwo24 = TgaImage(2, 2, 24, Pattern(2, 2));
  const Bytes twoByTwo32 = TgaImage(2, 2, 32, Pattern(2, 2));
  // One packet byte and 4 x 3 colour bytes, 13 in all. Cut by 4 below, it keeps two whole pixels
  // and two bytes of the third.
  const Bytes literal = TgaLiteral({kRed, kRed, kTeal, kTeal}, 24);

  // Headers wrong in two fields fix the order of the checks: image type, then colour map, then
  // depth. In the packet cases 0x80 is a run of one pixel, which would complete the 2 x 2 image if
  // its colour followed.
  const Case cases[] = {
      {"type 0, no image", withType(0, 0, 24), TgaRefusal::ImageType},
      {"type 1, colour-mapped", withType(1, 1, 8), TgaRefusal::ImageType},
      {"type 3, grey", withType(3, 0, 8), TgaRefusal::ImageType},
      {"type 3 at depth 16: type checked first", withType(3, 0, 16), TgaRefusal::ImageType},
      {"type 9, packed colour-mapped", withType(9, 1, 8), TgaRefusal::ImageType},
      {"type 11, packed grey", withType(11, 0, 8), TgaRefusal::ImageType},
      {"type 2 with a colour map", withType(2, 1, 24), TgaRefusal::ColourMap},
      {"colour map checked before depth", withType(10, 1, 16), TgaRefusal::ColourMap},
      {"depth 16", withType(2, 0, 16), TgaRefusal::Depth},
      {"depth 15", withType(2, 0, 15), TgaRefusal::Depth},
      {"depth 8", withType(10, 0, 8), TgaRefusal::Depth},
      {"depth 0", withType(2, 0, 0), TgaRefusal::Depth},
      {"depth 255", withType(2, 0, 255), TgaRefusal::Depth},
      {"image ID past the end", shortId, TgaRefusal::ShortImageId},
      {"24-bit pixels one byte short", Bytes(twoByTwo24.begin(), twoByTwo24.end() - 1),
       TgaRefusal::ShortPixelData},
      {"32-bit pixels one byte short", Bytes(twoByTwo32.begin(), twoByTwo32.end() - 1),
       TgaRefusal::ShortPixelData},
      // 32768 x 32768 x 4 is 2^32, which a 32-bit product wraps to 0.
      {"32768 x 32768 x 32 bit, no data", TgaFile(TgaHeaderOf(32768, 32768, 32), {}),
       TgaRefusal::ShortPixelData},
      {"65535 x 65535 x 24 bit, a few bytes", TgaFile(TgaHeaderOf(65535, 65535, 24), Bytes(12, 1)),
       TgaRefusal::ShortPixelData},
      {"packets end before the image is full",
       TgaFile(TgaHeaderOf(2, 2, 24, 10), TgaRun(3, kRed, 24)), TgaRefusal::ShortPixelData},
      {"run header with no pixel after it",
       TgaFile(TgaHeaderOf(2, 2, 24, 10), joined({TgaRun(3, kRed, 24), Bytes{0x80}})),
       TgaRefusal::ShortPixelData},
      {"literal packet cut short",
       TgaFile(TgaHeaderOf(4, 1, 24, 10), Bytes(literal.begin(), literal.end() - 4)),
       TgaRefusal::ShortPixelData},
      {"packed 32768 x 32768 from one packet",
       TgaFile(TgaHeaderOf(32768, 32768, 32, 10), TgaRun(128, kRed, 32)),
       TgaRefusal::ShortPixelData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TgaDecoded decoded = DecodeTga(c.file);
    EXPECT_EQ(decoded.Refusal, c.refusal);
    EXPECT_TRUE(decoded.Image.Pixels.empty());
  }
}

// How much a file reader takes: never less than the least pixel data, never
// more than the most any packing of width x height pixels can use.
TEST(TgaDecoder, HeaderBoundsThePixelData)
{
  struct Case {
    const char* name;
    TgaHeader header;
    std::uint64_t least, most;
  };
  TgaHeader withId = TgaHeaderOf(3, 2, 24);
  withId.idLength = 7;
  // Packed data is least with full runs, one packet byte and one pixel for up to 128 pixels, and
  // most with a packet byte for each pixel. So 129 pixels of 3 bytes take from 2 x 4 = 8 to 129 x
  // 4 = 516 bytes. The largest sizes exceed 32 bits, so the bounds must be worked out in 64.
  const Case cases[] = {
      {"1 x 1 x 24", TgaHeaderOf(1, 1, 24), 3, 3},
      {"3 x 2 x 24 with an image ID of 7", withId, 18, 18},
      {"1 x 1 x 24 packed: one header byte, one pixel", TgaHeaderOf(1, 1, 24, 10), 4, 4},
      {"3 x 2 x 32 packed", TgaHeaderOf(3, 2, 32, 10), 5, 30},
      {"129 x 1 x 24 packed: two packets at least", TgaHeaderOf(129, 1, 24, 10), 8, 516},
      // 65535 x 65535 = 4294836225 pixels, 33553409 packets of 128 at least.
      {"65535 x 65535 x 32 packed", TgaHeaderOf(65535, 65535, 32, 10), 167767045, 21474181125},
      {"65535 x 65535 x 32", TgaHeaderOf(65535, 65535, 32), 17179344900, 17179344900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      // Only the header bytes are passed: the layout comes from them alone, even when they
      // announce an image ID.
      const TgaHeaderRead read = ReadTgaHeader(TgaHeaderBytes(c.header));
      ASSERT_EQ(read.Refusal, TgaRefusal::None);
      const TgaLayout& layout = read.Layout;
      EXPECT_EQ(layout.DataStart, 18u + c.header.idLength);
      EXPECT_EQ(layout.LeastDataBytes(), c.least);
      EXPECT_EQ(layout.MostDataBytes(), c.most);
      // With the ID of 7 the data starts at byte 25 and needs 18 bytes: 24 bytes end in the ID, 42
      // in the pixels, and 43 pass. For packed images passing means only that the least packing
      // would fit; the packets themselves may still run short.
      EXPECT_EQ(CheckTgaSize(layout, layout.DataStart - 1), TgaRefusal::ShortImageId);
      EXPECT_EQ(CheckTgaSize(layout, layout.DataStart + c.least - 1), TgaRefusal::ShortPixelData);
      EXPECT_EQ(CheckTgaSize(layout, layout.DataStart + c.least), TgaRefusal::None);
    }();
  }
}

// The packings at either bound decode from exactly the bytes the bound gives.
TEST(TgaDecoder, LeastAndMostPackingsDecodeWithinTheirBounds)
{
  const Rgba kGrey{90, 90, 90, 255};
  const TgaLayout layout = ReadTgaHeader(TgaHeaderBytes(TgaHeaderOf(3, 2, 24, 10))).Layout;
  Bytes literals, runs;
  // Six packets of 4 bytes make 24, exactly the most that a packed 3 x 2 image of 24 bits can use.
  // The single run in the table below is the least, 4 bytes.
  for (int i = 0; i < 6; ++i) {
    literals = joined({literals, TgaLiteral({kRed}, 24)});
    runs = joined({runs, TgaRun(1, kTeal, 24)});
  }
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Rgba> pixels;
  };
  const Case cases[] = {
      {"one literal packet a pixel", literals, std::vector<Rgba>(6, kRed)},
      {"one run packet a pixel", runs, std::vector<Rgba>(6, kTeal)},
      {"one run for all", TgaRun(6, kGrey, 24), std::vector<Rgba>(6, kGrey)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      ASSERT_LE(c.data.size(), layout.MostDataBytes());
      const TgaDecoded decoded = DecodeTgaPixels(layout, c.data);
      ASSERT_EQ(decoded.Refusal, TgaRefusal::None);
      EXPECT_EQ(decoded.Image.Pixels, Buffer(3, c.pixels, false));
      // Without its last byte the final packet lacks part of a colour. DecodeTgaPixels has to
      // notice this itself, since 23 bytes are still well above the least of 4.
      const Bytes cut(c.data.begin(), c.data.end() - 1);
      EXPECT_EQ(DecodeTgaPixels(layout, cut).Refusal, TgaRefusal::ShortPixelData);
    }();
  }
}
