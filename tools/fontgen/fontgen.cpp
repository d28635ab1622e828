// Renders a TrueType font into the texture font's two data files:
//   font.tga  256 x 256, 32-bit uncompressed, 16 x 16 cells of 16 x 16 texels,
//             white texels whose alpha grows with the glyph's coverage (see
//             alphaOf), stored bottom-up;
//   font.fnt  256 bytes, the drawn width of each code in texels (at most 16).
// Cell c holds the Windows-1252 character c, except cells 0 to 6, which hold
// Ö Ä Ü ö ä ü ß; control codes and undefined codes stay empty.
//
// The font draws glyph c as a quad w = width[c] units wide whose texture
// window starts (16 - w) / 2 texels into the cell and is w + 1/2 texels wide,
// then moves the pen w + 1 units. So each glyph's ink is placed inside that
// window, and w is the font's advance less the one unit the pen adds, which
// keeps the font's own spacing.
//
// Usage: fontgen FONTFILE [OUTDIR] [PIXELSIZE]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 16;
constexpr int kGrid = 16;
constexpr int kImage = kCell * kGrid;
// The heads-up text discards texels whose alpha is 0.1 or less, and draws
// the rest opaque. Raw coverage would keep everything above 10 % and make
// the strokes fat; coverage to the power 2.2 moves the 0.1 cut to about 35 %
// coverage, close to the outline, and keeps alpha growing with coverage.
constexpr int kVisibleAlpha = 26;
constexpr double kCoverageExponent = 2.2;

std::uint8_t alphaOf(std::uint8_t coverage)
{
  return std::uint8_t(std::lround(255.0 * std::pow(coverage / 255.0, kCoverageExponent)));
}

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five undefined codes.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The seven cells that stand in for characters the text maps onto them, and
// the plain letter whose width each cell is drawn with.
struct StandInCell {
  char32_t character;
  int widthOf;
};
// Ö Ä Ü ö ä ü ß
constexpr std::array<StandInCell, 7> kStandInCells = {
    {{0xD6, 'O'}, {0xC4, 'A'}, {0xDC, 'U'}, {0xF6, 'o'}, {0xE4, 'a'}, {0xFC, 'u'}, {0xDF, 0xDF}}};

// The character drawn in cell `code`, or 0 for an empty cell.
char32_t cellCharacter(int code)
{
  if (code < int(kStandInCells.size()))
    return kStandInCells[std::size_t(code)].character;
  if (code < 0x20 || code == 0x7F)
    return 0;
  if (code >= 0x80 && code < 0xA0)
    return kHighControls[std::size_t(code - 0x80)];
  return char32_t(code); // ASCII and Latin-1 coincide with Windows-1252 here
}

// A rendered glyph in pen coordinates: x grows right from the pen, y grows
// up from the baseline. The ink is the part the heads-up text keeps (alpha
// above 0.1); the fainter texels around it go into the cell where it has room.
// Alpha is already the value stored in the image.
struct Glyph {
  int advance = 0;
  int left = 0, top = 0;     // of the ink
  int width = 0, height = 0; // of the ink; 0 when the glyph has none
  int bitmapLeft = 0, bitmapTop = 0, bitmapWidth = 0, bitmapHeight = 0;
  std::vector<std::uint8_t> alpha; // the whole bitmap, top row first
};

std::string hex(char32_t character)
{
  char text[16];
  std::snprintf(text, sizeof text, "%04X", unsigned(character));
  return text;
}

class FontFace {
public:
  explicit FontFace(const std::string& fileName)
  {
    if (FT_Init_FreeType(&library) != 0)
      throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library, fileName.c_str(), 0, &face) != 0) {
      FT_Done_FreeType(library);
      throw std::runtime_error("cannot open the font " + fileName);
    }
  }
  ~FontFace()
  {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  void setPixelSize(int pixels)
  {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0)
      throw std::runtime_error("the font has no size of " + std::to_string(pixels) + " pixels");
  }

  // xScale below 1 narrows the glyph (and its advance) for the few
  // characters that would not fit a cell otherwise.
  Glyph render(char32_t character, double xScale = 1.0)
  {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0)
      throw std::runtime_error("the font has no glyph for U+" + hex(character));
    FT_Matrix matrix{FT_Fixed(std::lround(xScale * 65536.0)), 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
      throw std::runtime_error("cannot render U+" + hex(character));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
      throw std::runtime_error("unexpected bitmap format for U+" + hex(character));

    Glyph glyph;
    glyph.advance = int((slot->advance.x + 32) >> 6);
    const int rows = int(bitmap.rows), columns = int(bitmap.width);
    auto at = [&](int x, int y) { return alphaOf(bitmap.buffer[y * bitmap.pitch + x]); };
    int x0 = columns, x1 = 0, y0 = rows, y1 = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        if (at(x, y) > kVisibleAlpha) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x + 1);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y + 1);
        }
    if (x0 >= x1)
      return glyph;
    glyph.left = slot->bitmap_left + x0;
    glyph.top = slot->bitmap_top - y0;
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.bitmapLeft = slot->bitmap_left;
    glyph.bitmapTop = slot->bitmap_top;
    glyph.bitmapWidth = columns;
    glyph.bitmapHeight = rows;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        glyph.alpha.push_back(at(x, y));
    return glyph;
  }

private:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// Where a glyph goes: the quad's width and the pen position of its left edge.
struct Layout {
  int width = 0;
  int boxLeft = 0; // pen x at the quad's left edge
};

// The quad is advance - 1 wide when the ink fits in it, placed at the pen if
// it can be; wider ink (T, W, j ...) makes the quad as wide as the ink.
Layout layOut(const Glyph& glyph)
{
  Layout layout;
  layout.width = std::max(glyph.advance - 1, 0);
  if (glyph.width == 0)
    return layout;
  const int inkRight = glyph.left + glyph.width;
  if (glyph.width <= layout.width) {
    layout.boxLeft = std::clamp(0, inkRight - layout.width, glyph.left);
  } else {
    layout.width = glyph.width;
    layout.boxLeft = glyph.left;
  }
  return layout;
}

// First texel column of a quad of the given width: the texture window starts
// (16 - w) / 2 texels into the cell, half a texel in when w is odd.
int windowColumn(int width)
{
  return (kCell - width + 1) / 2;
}

struct FontData {
  std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(kImage * kImage, 0); // top row first
  std::array<std::uint8_t, 256> widths{};
};

struct CellContent {
  Glyph glyph;
  Layout layout;
};

// Renders every cell at one pixel size; the caller checks the vertical fit.
std::array<std::optional<CellContent>, 256> renderCells(FontFace& face, int pixels)
{
  face.setPixelSize(pixels);
  std::array<std::optional<CellContent>, 256> cells;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = cellCharacter(code);
    if (character == 0)
      continue;
    CellContent content{face.render(character), {}};
    content.layout = layOut(content.glyph);
    // A glyph wider than a cell is narrowed until quad and ink fit.
    for (double xScale = 0.95; content.layout.width > kCell; xScale -= 0.05) {
      if (xScale < 0.5)
        throw std::runtime_error("U+" + hex(character) + " does not fit a cell");
      content.glyph = face.render(character, xScale);
      content.layout = layOut(content.glyph);
    }
    cells[std::size_t(code)] = content;
  }
  return cells;
}

struct VerticalFit {
  int ascent = 0, descent = 0;
};

VerticalFit measure(const std::array<std::optional<CellContent>, 256>& cells)
{
  VerticalFit fit;
  for (const auto& cell : cells) {
    if (!cell || cell->glyph.width == 0)
      continue;
    fit.ascent = std::max(fit.ascent, cell->glyph.top);
    fit.descent = std::max(fit.descent, cell->glyph.height - cell->glyph.top);
  }
  return fit;
}

FontData compose(std::array<std::optional<CellContent>, 256> cells, int baseline)
{
  // The stand-in cells are drawn with the widths of their plain letters, so
  // they take those letters' layouts.
  for (std::size_t code = 0; code < kStandInCells.size(); ++code) {
    const Layout plain = cells[std::size_t(kStandInCells[code].widthOf)]->layout;
    CellContent& cell = *cells[code];
    const int inkRight = cell.glyph.left + cell.glyph.width;
    if (cell.glyph.left < plain.boxLeft || inkRight > plain.boxLeft + plain.width)
      throw std::runtime_error("cell " + std::to_string(code) +
                               " does not fit the width of its plain letter");
    cell.layout = plain;
  }

  FontData data;
  for (int code = 0; code < 256; ++code) {
    const auto& cell = cells[std::size_t(code)];
    if (!cell)
      continue;
    const Glyph& glyph = cell->glyph;
    const Layout& layout = cell->layout;
    data.widths[std::size_t(code)] = std::uint8_t(layout.width);
    const int cellX = (code % kGrid) * kCell, cellY = (code / kGrid) * kCell;
    const int penX = windowColumn(layout.width) - layout.boxLeft;
    for (int y = 0; y < glyph.bitmapHeight; ++y) {
      const int row = baseline - glyph.bitmapTop + y;
      for (int x = 0; x < glyph.bitmapWidth; ++x) {
        const int column = penX + glyph.bitmapLeft + x;
        if (row >= 0 && row < kCell && column >= 0 && column < kCell)
          data.alpha[std::size_t((cellY + row) * kImage + cellX + column)] =
              glyph.alpha[std::size_t(y * glyph.bitmapWidth + x)];
      }
    }
  }
  return data;
}

void writeFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file)
    throw std::runtime_error("cannot write " + fileName);
}

void writeTga(const std::string& fileName, const std::vector<std::uint8_t>& alpha)
{
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2; // uncompressed true-colour
  bytes[12] = std::uint8_t(kImage & 0xFF);
  bytes[13] = std::uint8_t(kImage >> 8);
  bytes[14] = std::uint8_t(kImage & 0xFF);
  bytes[15] = std::uint8_t(kImage >> 8);
  bytes[16] = 32;
  bytes[17] = 8; // 8 alpha bits, origin bottom-left
  // Bottom-up: the first stored row is the picture's bottom row.
  for (int y = kImage - 1; y >= 0; --y)
    for (int x = 0; x < kImage; ++x) {
      bytes.insert(bytes.end(), {255, 255, 255}); // blue, green, red
      bytes.push_back(alpha[std::size_t(y * kImage + x)]);
    }
  writeFile(fileName, bytes);
}

int run(int argc, char** argv)
{
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: fontgen FONTFILE [OUTDIR] [PIXELSIZE]\n";
    return 2;
  }
  const std::string outDir = argc >= 3 ? std::string(argv[2]) + "/" : std::string();
  FontFace face(argv[1]);

  // Unless a size is given, the largest one whose glyphs, accented capitals
  // and descenders alike, fit the 16 rows of a cell. The tallest glyph's top
  // lands on row 0, which is where the quad puts the top of the line.
  const int requested = argc == 4 ? std::atoi(argv[3]) : 0;
  int pixels = requested > 0 ? requested : kCell;
  std::array<std::optional<CellContent>, 256> cells = renderCells(face, pixels);
  VerticalFit fit = measure(cells);
  while (fit.ascent + fit.descent > kCell && requested == 0 && pixels > 6) {
    cells = renderCells(face, --pixels);
    fit = measure(cells);
  }
  if (fit.ascent + fit.descent > kCell)
    throw std::runtime_error("glyphs at " + std::to_string(pixels) + " pixels are " +
                             std::to_string(fit.ascent + fit.descent) + " rows high");

  const FontData data = compose(cells, fit.ascent);
  writeTga(outDir + "font.tga", data.alpha);
  writeFile(outDir + "font.fnt", std::vector<std::uint8_t>(data.widths.begin(), data.widths.end()));

  int visibleMaxima = 0;
  for (std::uint8_t a : data.alpha)
    visibleMaxima += a > kVisibleAlpha;
  std::cout << "font.tga, font.fnt: " << pixels << " pixels, ascent " << fit.ascent << ", descent "
            << fit.descent << ", " << visibleMaxima << " visible texels\n";
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "fontgen: " << error.what() << '\n';
    return 1;
  }
}
