// The font data delivered in data/: font.fnt and font.tga as the texture
// font and the heads-up text (alpha test at 0.1) read them.
#include "tests/fixtures/DataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kImage = 256;
constexpr int kCell = 16;
constexpr int kCut = 26; // alpha of 0.1: the heads-up text keeps only texels above it

std::filesystem::path dataFolder()
{
  return fixtures::DataFolder();
}

std::vector<std::uint8_t> readAll(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// Cells that must stay empty: control codes (cells 0 to 6 excepted, they hold
// the umlauts), the space, DEL, the five codes Windows-1252 leaves undefined
// and the no-break space.
bool emptyCell(int code)
{
  return (code >= 7 && code <= 32) || code == 127 || code == 0x81 || code == 0x8D || code == 0x8F ||
         code == 0x90 || code == 0x9D || code == 0xA0;
}

class FontData : public ::testing::Test {
protected:
  void SetUp() override
  {
    widths = readAll(dataFolder() / "font.fnt");
    tga = readAll(dataFolder() / "font.tga");
    ASSERT_EQ(widths.size(), 256u) << "font.fnt in " << dataFolder();
    ASSERT_GE(tga.size(), 18u) << "font.tga in " << dataFolder();
  }

  // The widths the font draws with: cells 0 to 6 take those of O A U o a u ß.
  int drawnWidth(int code) const
  {
    static constexpr int widthOf[7] = {'O', 'A', 'U', 'o', 'a', 'u', 0xDF};
    return widths[std::size_t(code < 7 ? widthOf[code] : code)];
  }

  // Texel (x, y) of a cell, y = 0 at the cell's top; the image is stored
  // bottom-up, so the picture's top row is the last one in the file.
  const std::uint8_t* texel(int code, int x, int y) const
  {
    const int pictureRow = (code / 16) * kCell + y;
    const int storedRow = kImage - 1 - pictureRow;
    const int column = (code % 16) * kCell + x;
    return &tga[18 + tga[0] + std::size_t(storedRow * kImage + column) * 4];
  }
  int alpha(int code, int x, int y) const { return texel(code, x, y)[3]; }

  // First and one-past-last texel row of the cell with alpha above the cut.
  std::pair<int, int> inkRows(int code) const
  {
    int first = kCell, last = 0;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        if (alpha(code, x, y) > kCut) {
          first = std::min(first, y);
          last = y + 1;
        }
    return {first, last};
  }

  int inkInRow(int code, int y) const
  {
    int count = 0;
    for (int x = 0; x < kCell; ++x)
      count += alpha(code, x, y) > kCut;
    return count;
  }

  std::vector<std::uint8_t> widths, tga;
};

} // namespace

TEST_F(FontData, WidthsFitACellAndTheSpaceIsAWordGap)
{
  for (int code = 0; code < 256; ++code) {
    EXPECT_LE(widths[std::size_t(code)], 16) << "code " << code;
    if (!emptyCell(code)) {
      EXPECT_GT(widths[std::size_t(code)], 0) << "code " << code;
    }
  }
  EXPECT_GE(widths[' '], 2);
  EXPECT_LT(widths[' '], widths['M']);
}

TEST_F(FontData, ImageIsAnUncompressed32BitBottomUpTga)
{
  EXPECT_EQ(tga[1], 0) << "colour-map type";
  EXPECT_EQ(tga[2], 2) << "image type";
  EXPECT_EQ(tga[12] | tga[13] << 8, kImage) << "width";
  EXPECT_EQ(tga[14] | tga[15] << 8, kImage) << "height";
  EXPECT_EQ(tga[16], 32) << "pixel depth";
  EXPECT_EQ(tga[17] & 0x0F, 8) << "alpha bits";
  EXPECT_EQ(tga[17] & 0x30, 0) << "origin bits must say bottom-left";
  ASSERT_GE(tga.size(), 18u + tga[0] + std::size_t(kImage) * kImage * 4);

  int notWhite = 0;
  for (int code = 0; code < 256; ++code)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        const std::uint8_t* bgra = texel(code, x, y);
        notWhite += bgra[0] != 255 || bgra[1] != 255 || bgra[2] != 255;
      }
  EXPECT_EQ(notWhite, 0);
}

TEST_F(FontData, GlyphsShowInTheirCellsAndEmptyCellsStayEmpty)
{
  ASSERT_GE(tga.size(), 18u + tga[0] + std::size_t(kImage) * kImage * 4);
  for (int code = 0; code < 256; ++code) {
    int strongest = 0;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        strongest = std::max(strongest, alpha(code, x, y));
    if (emptyCell(code)) {
      EXPECT_LE(strongest, kCut) << "cell " << code << " should be empty";
    } else {
      EXPECT_GT(strongest, kCut) << "cell " << code << " shows nothing";
    }
  }
}

TEST_F(FontData, EveryGlyphLiesInsideTheWindowItsWidthGives)
{
  ASSERT_GE(tga.size(), 18u + tga[0] + std::size_t(kImage) * kImage * 4);
  for (int code = 0; code < 256; ++code) {
    // The window runs from (16 - w) / 2 to (16 - w) / 2 + w + 1/2 texels into
    // the cell; a texel counts as inside when all of it is.
    const int w = drawnWidth(code);
    const int firstColumn = (kCell - w + 1) / 2; // ceil((16 - w) / 2)
    const int endColumn = (kCell + w + 1) / 2;   // floor((16 + w + 1) / 2)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        if (alpha(code, x, y) > kCut && (x < firstColumn || x >= endColumn))
          ADD_FAILURE() << "cell " << code << " (width " << w << ") has ink at column " << x
                        << ", row " << y << " outside columns " << firstColumn << " to "
                        << endColumn - 1;
  }
}

TEST_F(FontData, GlyphsStandUprightOnACommonBaseline)
{
  ASSERT_GE(tga.size(), 18u + tga[0] + std::size_t(kImage) * kImage * 4);
  struct Case {
    const char* name;
    int code;
    bool wideTop; // its top ink row is wider than its bottom one
  };
  // clang-format off
  const Case shapes[] = {{"T", 'T', true}, {"V", 'V', true}, {"7", '7', true},
                         {"L", 'L', false}, {"Ü (cell 2)", 2, false}};
  // clang-format on
  for (const Case& c : shapes) {
    SCOPED_TRACE(c.name);
    [&] {
      const auto [top, bottom] = inkRows(c.code);
      ASSERT_LT(top, bottom);
      if (c.wideTop) {
        EXPECT_GT(inkInRow(c.code, top), inkInRow(c.code, bottom - 1));
      } else {
        EXPECT_LT(inkInRow(c.code, top), inkInRow(c.code, bottom - 1));
      }
    }();
  }

  const int baseline = inkRows('H').second;
  for (int code : {int('E'), int('x'), int('z'), int('k'), 1, 4, 6}) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(inkRows(code).second, baseline);
  }
  for (int code : {'g', 'p', 'q', 'y'}) {
    SCOPED_TRACE("descender " + std::string(1, char(code)));
    EXPECT_GT(inkRows(code).second, baseline);
  }
  // Accents rise above the capitals they sit on.
  EXPECT_LT(inkRows(0).first, inkRows('O').first);
  EXPECT_LT(inkRows(1).first, inkRows('A').first);
  EXPECT_LT(inkRows(2).first, inkRows('U').first);
}
