#pragma once
// The bitmap texture font: one image of 16 x 16 cells of 16 x 16 texels (code
// c in column c % 16, row c / 16 from the top), a table of glyph widths and
// one display list per byte code. Text is Windows-1252; Ö Ä Ü ö ä ü ß are
// drawn from cells 0 to 6. The pure parts below are used without a context.
#include "core/GLName.h"

#include <array>
#include <cstdint>
#include <string>

class TTexFont {
public:
  // Loads the image FileName through LoadTexture (Texture stays empty when
  // that fails) and the widths from "font.fnt" in the current directory (all 16
  // when it is missing or no regular file). A "font.fnt" shorter than 256
  // bytes or unreadable, and an image that LoadTexture raises for, leave
  // EInOutError before any display list is made. Needs a current context, as
  // do Print and the destructor.
  explicit TTexFont(const std::string& FileName);
  virtual ~TTexFont();
  TTexFont(const TTexFont&) = delete;
  TTexFont& operator=(const TTexFont&) = delete;

  // Draws Text with its top-left corner at Position, a glyph Scale * 16
  // units high. Blends only when Alpha < 1; leaves the colour white and
  // blending off. Texturing, projection and the alpha test are the caller's.
  void Print(const std::string& Text, const std::array<float, 3>& Position,
             const std::array<float, 3>& Colour, float Alpha, float Scale) const;

  // Forgets the font's objects without a GL call, for a shutdown that has no
  // context to delete them in.
  void Abandon();

  std::array<std::uint8_t, 256> CharWidth{};
  // List ListBase + c draws code c; none until made. The font deletes its
  // lists when it goes.
  GLName<GLListsKind<256>> ListBase;
  // The font image; 0 when it did not load. The font never deletes it: it
  // belongs to whoever made the font, who may use it too.
  std::uint32_t Texture = 0;
};

// Text with Ö Ä Ü ö ä ü ß (Windows-1252 bytes) replaced by their cells 0 to
// 6; every other byte stays.
std::string MapFontText(std::string Text);

// One corner of a glyph's quad: texture coordinate and position in glyph
// units (y grows downward from the top of the line).
struct GlyphVertex {
  float s, t;
  int x, y;
};

// The quad of code Code drawn Width units wide, corners in drawing order.
std::array<GlyphVertex, 4> GlyphQuad(std::uint8_t Code, std::uint8_t Width);

// How far Print moves the pen for Text: each mapped byte advances its width
// plus one unit, all times Scale.
float TextWidth(const std::string& Text, const std::array<std::uint8_t, 256>& CharWidth,
                float Scale);
