#include "textures/TexFont.h"

#include "core/Errors.h"
#include "os/Files.h"
#include "textures/Textures.h"

#include <epoxy/gl.h>

namespace {

constexpr int kCodes = 256;
constexpr int kCellsPerRow = 16;
constexpr std::uint8_t kFullCell = 16;

// Characters drawn from the cells 0 to 6, in cell order (Windows-1252 bytes),
// and the plain letters whose widths those cells take.
constexpr std::array<unsigned char, 7> kCellCharacters = {214, 196, 220, 246, 228, 252, 223};
constexpr std::array<unsigned char, 7> kCellWidthOf = {'O', 'A', 'U', 'o', 'a', 'u', 223};

// Exactly 256 bytes are read, however long the file is.
std::array<std::uint8_t, 256> readWidths()
{
  std::array<std::uint8_t, 256> widths;
  const RegularFile file("font.fnt");
  if (file.State() == RegularFile::Opening::Missing) {
    widths.fill(kFullCell);
    return widths;
  }
  if (file.State() == RegularFile::Opening::Unopenable)
    throw EInOutError(file.Error());
  if (const int error = file.ReadExactly(0, widths); error != 0)
    throw EInOutError(error);
  for (std::size_t cell = 0; cell < kCellWidthOf.size(); ++cell)
    widths[cell] = widths[kCellWidthOf[cell]];
  return widths;
}

} // namespace

std::string MapFontText(std::string Text)
{
  for (char& c : Text) {
    for (std::size_t cell = 0; cell < kCellCharacters.size(); ++cell) {
      if (static_cast<unsigned char>(c) == kCellCharacters[cell]) {
        c = static_cast<char>(cell);
        break;
      }
    }
  }
  return Text;
}

std::array<GlyphVertex, 4> GlyphQuad(std::uint8_t Code, std::uint8_t Width)
{
  // The image is 256 texels wide: 1/512 is half a texel. The window starts
  // (16 - w) / 2 texels into the cell and is half a texel wider than the
  // glyph. Every value is a multiple of 1/512 and so exact in a float.
  const int column = Code % kCellsPerRow, row = Code / kCellsPerRow;
  const float s0 = float(column) / 16.0f + float(kFullCell - Width) / 512.0f;
  const float s1 = s0 + float(Width) / 256.0f + 1.0f / 512.0f;
  // Row 0 is the top of the picture, which the bottom-up image puts at t = 1.
  const float t0 = 1.0f - float(row) / 16.0f;
  const float t1 = t0 - 1.0f / 16.0f;
  const int w = Width;
  return {{{s0, t0, 0, 0}, {s1, t0, w, 0}, {s1, t1, w, 16}, {s0, t1, 0, 16}}};
}

float TextWidth(const std::string& Text, const std::array<std::uint8_t, 256>& CharWidth,
                float Scale)
{
  int units = 0;
  for (char c : MapFontText(Text))
    units += CharWidth[static_cast<unsigned char>(c)] + 1;
  return float(units) * Scale;
}

TTexFont::TTexFont(const std::string& FileName)
{
  LoadTexture(FileName, Texture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
  CharWidth = readWidths();

  ListBase.Reset(glGenLists(kCodes));
  if (!ListBase)
    return;
  for (int code = 0; code < kCodes; ++code) {
    const std::uint8_t width = CharWidth[std::size_t(code)];
    glNewList(ListBase.Get() + GLuint(code), GL_COMPILE);
    glBegin(GL_QUADS);
    for (const GlyphVertex& corner : GlyphQuad(std::uint8_t(code), width)) {
      glTexCoord2f(corner.s, corner.t);
      glVertex2i(corner.x, corner.y);
    }
    glEnd();
    // One unit of space after every glyph.
    glTranslatef(float(width + 1), 0.0f, 0.0f);
    glEndList();
  }
}

TTexFont::~TTexFont() = default;

void TTexFont::Abandon()
{
  ListBase.Abandon();
}

void TTexFont::Print(const std::string& Text, const std::array<float, 3>& Position,
                     const std::array<float, 3>& Colour, float Alpha, float Scale) const
{
  if (Text.empty())
    return;
  const std::string cells = MapFontText(Text);

  glBindTexture(GL_TEXTURE_2D, Texture);
  if (Alpha < 1.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glColor4f(Colour[0], Colour[1], Colour[2], Alpha);
  // Modulated by opaque white the texels stay as they are, which replacing
  // says without reading the colour. It matters to Mesa: its fixed-function
  // program takes a colour given outside the lists as a constant, loads it
  // again whenever any current value changes, and every glyph list leaves its
  // own last texture coordinate current. On llvmpipe each glyph then binned
  // a new copy of the whole fragment state, 33 KB: 4.6 MB a frame for the
  // heads-up text, fresh memory in the first frame (see docs/startup.md).
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  const bool replace =
      mode == GL_MODULATE && Alpha == 1.0f && Colour == std::array<float, 3>{1.0f, 1.0f, 1.0f};
  if (replace)
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPushMatrix();
  glTranslatef(Position[0], Position[1], Position[2]);
  glScalef(Scale, Scale, Scale);
  glListBase(ListBase.Get());
  glCallLists(GLsizei(cells.size()), GL_UNSIGNED_BYTE, cells.data());
  glPopMatrix();
  if (replace)
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_BLEND);
}
