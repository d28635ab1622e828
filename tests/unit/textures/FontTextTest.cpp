/*
 * Checks the arithmetic behind drawing font text: turning Windows-1252 bytes into font cells,
 * placing a glyph's quad on the texture, and adding up a string's width. The tests share no state,
 * and all but the high-byte sweep run a table of named cases. The width test passes unmapped text,
 * so it also covers the step from byte to cell that the first two tests check alone.
 */
#include "textures/TexFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> bytesOf(const std::string& text)
{
  // Read as unsigned so that bytes from 128 up compare as 128 to 255; where char is signed they
  // would come out negative.
  return std::vector<int>(reinterpret_cast<const unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(text.data()) + text.size());
}

} // namespace

TEST(FontText, UmlautsAndSharpSGoToTheirCells)
{
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> cells;
  };
  // The literal for Größe is split before its e because a hex escape takes every hex digit that
  // follows, e included. The cell codes are given with their length since a plain literal would
  // end at the leading zero byte.
  const Case cases[] = {
      {"Größe",
       "Gr\xF6\xDF"
       "e",
       {71, 114, 3, 6, 101}},
      {"all seven in cell order", "\xD6\xC4\xDC\xF6\xE4\xFC\xDF", {0, 1, 2, 3, 4, 5, 6}},
      {"capitals among ASCII", "\xC4g \xDC", {1, 'g', ' ', 2}},
      {"plain ASCII", "FPS : 60", {'F', 'P', 'S', ' ', ':', ' ', '6', '0'}},
      {"the cell codes themselves", std::string("\x00\x03\x06", 3), {0, 3, 6}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = c.text;
    EXPECT_EQ(bytesOf(MapFontText(original)), c.cells);
    EXPECT_EQ(original, c.text);
  }
}

TEST(FontText, OtherHighBytesStay)
{
  const std::vector<int> mapped = {196, 214, 220, 223, 228, 246, 252};
  std::string high;
  for (int b = 128; b < 256; ++b)
    high.push_back(static_cast<char>(b));
  const std::vector<int> cells = bytesOf(MapFontText(high));
  ASSERT_EQ(cells.size(), 128u);
  for (int b = 128; b < 256; ++b) {
    bool isMapped = false;
    for (int m : mapped)
      isMapped = isMapped || m == b;
    if (isMapped) {
      // Only membership of cells 0 to 6 is asked here; which byte goes to which cell is settled by
      // the test above.
      EXPECT_LT(cells[std::size_t(b - 128)], 7) << "byte " << b;
    } else {
      EXPECT_EQ(cells[std::size_t(b - 128)], b) << "byte " << b;
    }
  }
}

TEST(FontText, GlyphQuadWindowAndCorners)
{
  // Texture coordinates in 512ths, half texels of the 256-texel image: a cell
  // is 32 of them wide, the window starts 16 - w of them into its cell and is
  // 2w + 1 wide; a cell row is 1/16 of t, row 0 at the top (t = 1).
  struct Case {
    const char* name;
    int code, width;
    float s0, s1, t0, t1;
  };
  // For A, 65 = 4 * 16 + 1, so the window starts at 32 + 16 - 10 = 38 and ends at 38 + 2 * 10 + 1
  // = 59, with t from 1 - 4/16 down to 1 - 5/16.
  const Case cases[] = {
      {"cell 0, full width", 0, 16, 0.0f, 33 / 512.0f, 1.0f, 15 / 16.0f},
      {"A (column 1, row 4), width 10", 65, 10, 38 / 512.0f, 59 / 512.0f, 0.75f, 0.6875f},
      {"G (column 7, row 4), odd width 7", 71, 7, 233 / 512.0f, 248 / 512.0f, 0.75f, 0.6875f},
      {"last cell, width 0", 255, 0, 496 / 512.0f, 497 / 512.0f, 1 / 16.0f, 0.0f},
      {"space (column 0, row 2), width 3", 32, 3, 13 / 512.0f, 20 / 512.0f, 0.875f, 0.8125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto quad = GlyphQuad(std::uint8_t(c.code), std::uint8_t(c.width));
    // Corners run top left, top right, bottom right, bottom left: y grows downwards while t falls.
    const GlyphVertex expected[4] = {{c.s0, c.t0, 0, 0},
                                     {c.s1, c.t0, c.width, 0},
                                     {c.s1, c.t1, c.width, 16},
                                     {c.s0, c.t1, 0, 16}};
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE("vertex " + std::to_string(v + 1));
      // Exact: every value is a multiple of 1/512.
      EXPECT_EQ(quad[std::size_t(v)].s, expected[v].s);
      EXPECT_EQ(quad[std::size_t(v)].t, expected[v].t);
      EXPECT_EQ(quad[std::size_t(v)].x, expected[v].x);
      EXPECT_EQ(quad[std::size_t(v)].y, expected[v].y);
    }
  }
}

TEST(FontText, StringWidthIsTheSumOfWidthsPlusOne)
{
  std::array<std::uint8_t, 256> full;
  full.fill(16);
  std::array<std::uint8_t, 256> varied;
  varied.fill(9);
  varied['G'] = 7;
  varied['r'] = 4;
  varied[3] = 5; // the cell of ö
  varied[6] = 6; // the cell of ß
  // A decoy: looking up the unmapped byte of ö would add 15 + 1 instead of the 5 + 1 of cell 3.
  varied[0xF6] = 15;
  varied['e'] = 6;
  varied['x'] = 0;

  struct Case {
    const char* name;
    std::string text;
    const std::array<std::uint8_t, 256>* widths;
    float scale, width;
  };
  // Each glyph adds its width plus one, and the scale multiplies both: six full cells give 6 * 17
  // = 102, doubled 204.
  const Case cases[] = {
      {"FPS : with full cells", "FPS : ", &full, 1.0f, 102.0f},
      {"doubled", "FPS : ", &full, 2.0f, 204.0f},
      {"Größe reads the cells' widths",
       "Gr\xF6\xDF"
       "e",
       &varied, 1.0f, 8 + 5 + 6 + 7 + 7},
      {"zero-width glyphs still advance one unit", "xxx", &varied, 1.0f, 3.0f},
      {"empty", "", &full, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(TextWidth(c.text, *c.widths, c.scale), c.width);
  }
}
