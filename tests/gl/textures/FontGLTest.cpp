#include "tests/gl/GLContext.h"

#include "core/Errors.h"
#include "tests/fixtures/DataFolder.h"
#include "tests/fixtures/HostileFiles.h"
#include "tests/fixtures/TextureTestSupport.h"
#include "textures/TexFont.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::MessageRecorder;

fs::path dataFolder()
{
  return fixtures::DataFolder();
}

std::vector<std::uint8_t> readAll(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 256 x 256 32-bit TGA, stored bottom-up, whose cells are opaque and say
// which cell they are: red = code, green = 255 - code, blue = 128. Every quad
// then shows as a solid rectangle in the colour of the cell it samples.
std::vector<std::uint8_t> cellImage()
{
  std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 8};
  for (int storedRow = 0; storedRow < 256; ++storedRow) {
    const int pictureRow = 255 - storedRow;
    for (int column = 0; column < 256; ++column) {
      const int code = (pictureRow / 16) * 16 + column / 16;
      tga.insert(tga.end(), {128, std::uint8_t(255 - code), std::uint8_t(code), 255});
    }
  }
  return tga;
}

std::vector<std::uint8_t> widthFile(std::size_t size, std::uint8_t width)
{
  return std::vector<std::uint8_t>(size, width);
}

class FontGL : public GLTest {
protected:
  int Width() const override { return 256; }
  int Height() const override { return 64; }

  void SetUp() override
  {
    GLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    folder = fixtures::MakeScratchFolder("font-gl");
    previousFolder = fs::current_path();
    fs::current_path(folder);
  }

  void TearDown() override
  {
    if (!folder.empty()) {
      fs::current_path(previousFolder);
      fs::remove_all(folder);
    }
    GLTest::TearDown();
  }

  // A screen of one unit per pixel, y growing downward, cleared to black.
  void screen(bool alphaTest = false)
  {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Width(), Height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    if (alphaTest) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.1f);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // x from the left, y from the top, as the screen above counts.
  std::array<std::uint8_t, 4> at(int x, int y) const { return target->Pixel(x, Height() - 1 - y); }
  bool cellDrawn(int x, int y) const { return at(x, y)[2] > 64; } // cellImage's blue is 128

  static std::array<float, 4> currentColour()
  {
    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    return colour;
  }

  fs::path folder, previousFolder;
};

} // namespace

TEST_F(FontGL, BuildsFromOurDataAndDeletesItsListsOnDestruction)
{
  fs::copy_file(dataFolder() / "font.tga", folder / "font.tga");
  fs::copy_file(dataFolder() / "font.fnt", folder / "font.fnt");
  const std::vector<std::uint8_t> widths = readAll(folder / "font.fnt");
  ASSERT_EQ(widths.size(), 256u);

  std::optional<TTexFont> font(std::in_place, "font.tga");
  const GLuint image = font->Texture;
  EXPECT_NE(image, 0u);
  EXPECT_TRUE(glIsTexture(image));
  const int widthOf[7] = {'O', 'A', 'U', 'o', 'a', 'u', 0xDF};
  for (int code = 0; code < 256; ++code) {
    const int expected = widths[std::size_t(code < 7 ? widthOf[code] : code)];
    EXPECT_EQ(font->CharWidth[std::size_t(code)], expected) << "code " << code;
  }
  const GLuint base = font->ListBase.Get();
  ASSERT_NE(base, 0u);
  for (GLuint code = 0; code < 256; ++code)
    EXPECT_TRUE(glIsList(base + code)) << "list of code " << code;

  font.reset();
  for (GLuint code = 0; code < 256; ++code)
    EXPECT_FALSE(glIsList(base + code)) << "list of code " << code;
  // The font leaves its image to whoever made the font.
  EXPECT_TRUE(glIsTexture(image));
  glDeleteTextures(1, &image);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontGL, WidthFile)
{
  writeAll(folder / "font.tga", cellImage());
  std::vector<std::uint8_t> longer(300, 99);
  for (std::size_t code = 0; code < 256; ++code)
    longer[code] = std::uint8_t(code < 7 ? 200 : code % 17);
  // Cells 0 to 6 take the widths of O A U o a u ß: 79, 65, 85, 111, 97, 117
  // and 223 modulo 17.
  const std::array<int, 7> copied = {11, 14, 0, 9, 12, 15, 2};

  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> file;
    bool fromLonger;
  };
  const Case cases[] = {
      {"missing: every width a full cell", std::nullopt, false},
      {"300 bytes: the first 256 count", longer, true},
      {"exactly 256 bytes", std::vector<std::uint8_t>(longer.begin(), longer.begin() + 256), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "font.fnt");
    if (c.file)
      writeAll(folder / "font.fnt", *c.file);
    const TTexFont font("font.tga");
    for (int code = 0; code < 256; ++code) {
      const int expected = !c.fromLonger ? 16 : code < 7 ? copied[std::size_t(code)] : code % 17;
      EXPECT_EQ(font.CharWidth[std::size_t(code)], expected) << "code " << code;
    }
  }
}

// A width file or an image that cannot be read whole raises its input/output
// error out of the constructor before any display list is made, and no
// reader's box is shown. An unreadable file (tests/fixtures/HostileFiles.h)
// fails with a genuine read error that no permission lifts, for root too,
// from a name that passes for a regular file.
TEST_F(FontGL, FilesThatCannotBeReadWholeRaiseBeforeAnyListIsMade)
{
  const std::vector<std::uint8_t> image = cellImage();
  const auto shortImage = [&](std::size_t size) {
    return std::vector<std::uint8_t>(image.begin(), image.begin() + std::ptrdiff_t(size));
  };
  struct Case {
    std::string name;
    std::function<void()> prepare;
    int code;
  };
  std::optional<fixtures::UnreadableFile> unreadable;
  const Case cases[] = {
      {"widths of 0 bytes", [&] { writeAll(folder / "font.fnt", widthFile(0, 8)); },
       EInOutError::kEndOfFile},
      {"widths of 1 byte", [&] { writeAll(folder / "font.fnt", widthFile(1, 8)); },
       EInOutError::kEndOfFile},
      {"widths of 255 bytes", [&] { writeAll(folder / "font.fnt", widthFile(255, 8)); },
       EInOutError::kEndOfFile},
      {"widths unreadable",
       [&] {
         fs::remove(folder / "font.fnt");
         unreadable.emplace(folder / "font.fnt");
       },
       fixtures::UnreadableFile::kReadError},
      {"image of 0 bytes", [&] { writeAll(folder / "font.tga", shortImage(0)); },
       EInOutError::kEndOfFile},
      {"image of 10 bytes", [&] { writeAll(folder / "font.tga", shortImage(10)); },
       EInOutError::kEndOfFile},
      {"image of 17 bytes, one short of its header",
       [&] { writeAll(folder / "font.tga", shortImage(17)); }, EInOutError::kEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files whole, then one of them spoilt; a link is never written
    // through.
    unreadable.reset();
    fs::remove(folder / "font.fnt");
    writeAll(folder / "font.tga", image);
    writeAll(folder / "font.fnt", widthFile(256, 8));
    c.prepare();
    if (unreadable && !unreadable->Holds()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": the system lets the file be read\n";
      continue;
    }
    MessageRecorder messages;
    // Mesa hands out list names in sequence: the name after the probe tells
    // whether the constructor generated any in between.
    const GLuint probe = glGenLists(1);
    try {
      TTexFont font("font.tga");
      ADD_FAILURE() << "a font was made";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code);
      if (c.code == EInOutError::kEndOfFile) {
        EXPECT_STREQ(error.what(), "Read beyond end of file");
      }
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(glGenLists(1), probe + 1) << "lists were made before the files were read";
  }
}

TEST_F(FontGL, EmptyTextTouchesNoState)
{
  writeAll(folder / "font.tga", cellImage());
  const TTexFont font("font.tga");
  screen();
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_BLEND);
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  glListBase(7);

  font.Print("", {0, 0, 0}, {1, 0, 0}, 0.5f, 1.0f);

  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(currentColour(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f}));
  GLint texture = -1, listBase = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_LIST_BASE, &listBase);
  EXPECT_EQ(texture, 0);
  EXPECT_EQ(listBase, 7);
  EXPECT_FALSE(cellDrawn(4, 8));
}

TEST_F(FontGL, BlendsOnlyBelowFullOpacityAndLeavesWhiteWithBlendingOff)
{
  writeAll(folder / "font.tga", cellImage());
  const TTexFont font("font.tga");
  // Cell 255 is (255, 0, 128), drawn over blue.
  struct Case {
    const char* name;
    float alpha;
    std::array<int, 3> pixel;
    GLint sourceFactorAfter;
  };
  const Case cases[] = {
      // Had blending come on with the caller's (zero, one) the blue would stay.
      {"opaque: no blending", 1.0f, {255, 0, 128}, GL_ZERO},
      {"half: source over", 0.5f, {128, 0, 192}, GL_SRC_ALPHA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);

    font.Print("\xFF", {0, 0, 0}, {1, 1, 1}, c.alpha, 1.0f);

    EXPECT_TRUE(Near(at(4, 8), c.pixel));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint sourceFactor = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &sourceFactor);
    EXPECT_EQ(sourceFactor, c.sourceFactorAfter);
    EXPECT_EQ(currentColour(), (std::array<float, 4>{1, 1, 1, 1}));
  }
}

// The text's colour modulates its cells under the default texture function,
// white included, and the caller's other functions stay in force.
TEST_F(FontGL, TheColourModulatesTheCellsUnderTheCallersTextureFunction)
{
  writeAll(folder / "font.tga", cellImage());
  const TTexFont font("font.tga");
  // Cell 255 is (255, 0, 128), drawn over black.
  struct Case {
    const char* name;
    GLint function;
    std::array<float, 3> colour;
    std::array<int, 3> pixel;
  };
  const Case cases[] = {
      {"white, modulated", GL_MODULATE, {1, 1, 1}, {255, 0, 128}},
      {"coloured, modulated", GL_MODULATE, {0.5f, 1, 0.25f}, {128, 0, 32}},
      // Added to white every channel is full: white as a colour is not the
      // cell itself under every function.
      {"white, added", GL_ADD, {1, 1, 1}, {255, 255, 255}},
      {"coloured, added", GL_ADD, {0, 0.5f, 0}, {255, 128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.function);

    font.Print("\xFF", {0, 0, 0}, c.colour, 1.0f, 1.0f);

    EXPECT_TRUE(Near(at(4, 8), c.pixel));
    GLint function = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &function);
    EXPECT_EQ(function, c.function);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

TEST_F(FontGL, EachByteDrawsTheCellItMapsTo)
{
  writeAll(folder / "font.tga", cellImage());
  writeAll(folder / "font.fnt", widthFile(256, 10));
  const TTexFont font("font.tga");
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> cells;
  };
  // clang-format off
  const Case cases[] = {
      {"Größe", "Gr\xF6\xDF" "e", {71, 114, 3, 6, 101}},
      {"the seven mapped characters", "\xD6\xC4\xDC\xF6\xE4\xFC\xDF", {0, 1, 2, 3, 4, 5, 6}},
      {"other high bytes", "\xE9\x80\xFF\xA0\xC5", {233, 128, 255, 160, 197}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen();
    font.Print(c.text, {0, 0, 0}, {1, 1, 1}, 1.0f, 1.0f);
    // Glyph i covers x from 11 i to 11 i + 10; its middle samples its cell.
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE("glyph " + std::to_string(i));
      const int code = c.cells[i];
      EXPECT_TRUE(Near(at(int(11 * i) + 5, 8), {code, 255 - code, 128}));
    }
  }
}

TEST_F(FontGL, QuadsSitWhereWidthsPositionAndScalePutThem)
{
  writeAll(folder / "font.tga", cellImage());
  const TTexFont font("font.tga"); // no font.fnt: every glyph 16 wide
  struct Span {
    int from, to; // columns [from, to) that must be drawn; the others not
  };
  struct Case {
    const char* name;
    std::string text;
    std::array<float, 3> position;
    float scale;
    int top, bottom; // rows [top, bottom) drawn
    std::vector<Span> spans;
  };
  // clang-format off
  const Case cases[] = {
      {"FPS : is 6 x 17 = 102 units, a unit of space after each glyph", "FPS : ", {0, 0, 0}, 1.0f,
       0, 16, {{0, 16}, {17, 33}, {34, 50}, {51, 67}, {68, 84}, {85, 101}}},
      {"moved to (10, 20) and doubled", "AB", {10, 20, 0}, 2.0f, 20, 52, {{10, 42}, {44, 76}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen();
    font.Print(c.text, c.position, {1, 1, 1}, 1.0f, c.scale);

    const int row = (c.top + c.bottom) / 2;
    std::size_t span = 0;
    for (int x = 0; x < Width(); ++x) {
      while (span < c.spans.size() && x >= c.spans[span].to)
        ++span;
      const bool inside = span < c.spans.size() && x >= c.spans[span].from;
      EXPECT_EQ(cellDrawn(x, row), inside) << "column " << x;
    }
    const int column = c.spans.front().from + 1;
    EXPECT_FALSE(cellDrawn(column, c.top - 1));
    EXPECT_TRUE(cellDrawn(column, c.top));
    EXPECT_TRUE(cellDrawn(column, c.bottom - 1));
    EXPECT_FALSE(cellDrawn(column, c.bottom));

    // The pen and scale stay inside the call.
    std::array<float, 16> modelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    EXPECT_EQ(modelView, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  }
}

TEST_F(FontGL, OurFontInksEachGlyphInsideItsQuadOnly)
{
  fs::copy_file(dataFolder() / "font.tga", folder / "font.tga");
  fs::copy_file(dataFolder() / "font.fnt", folder / "font.fnt");
  const TTexFont font("font.tga");
  // clang-format off
  const std::string text = "Gr\xF6\xDF" "e Wolken, jagen!";
  // clang-format on
  screen(true);
  font.Print(text, {0, 0, 0}, {1, 1, 1}, 1.0f, 1.0f);

  const auto lit = [&](int x, int y) { return at(x, y)[0] > 128; };
  const std::string cells = MapFontText(text);
  int pen = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int w = font.CharWidth[static_cast<unsigned char>(cells[i])];
    int litInQuad = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = pen; x < pen + w; ++x)
        litInQuad += lit(x, y);
    if (cells[i] == ' ') {
      EXPECT_EQ(litInQuad, 0) << "space at " << pen;
    } else {
      EXPECT_GT(litInQuad, 0) << "glyph " << i << " at " << pen;
    }
    for (int y = 0; y < Height(); ++y)
      EXPECT_FALSE(lit(pen + w, y)) << "gap after glyph " << i << ", row " << y;
    pen += w + 1;
  }
  ASSERT_LT(pen, Width());
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (y >= 16 || x >= pen) {
        EXPECT_FALSE(lit(x, y)) << "pixel (" << x << ", " << y << ") outside the line";
      }
}
