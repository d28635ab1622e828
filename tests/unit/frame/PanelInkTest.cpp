#include "frame/PanelInk.h"

#include <gtest/gtest.h>

namespace {

constexpr PanelColor rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
  return PanelColor::FromRGB(red, green, blue);
}

constexpr PanelColor kBlack = rgb(0, 0, 0);
constexpr PanelColor kWhite = rgb(255, 255, 255);
// GTK's Adwaita dark theme writes its text in this near-white.
constexpr PanelColor kAdwaitaDarkText = rgb(238, 238, 236);

} // namespace

// The guidelines' own figures: black on white 21:1; #767676 is the darkest
// grey that reaches 4.5:1 on white (4.54), #777777 falls just short (4.48).
TEST(ContrastRatio, GivesTheGuidelinesFigures)
{
  struct Case {
    const char* name;
    PanelColor a, b;
    double ratio;
  };
  const Case cases[] = {
      {"black on white", kBlack, kWhite, 21},
      {"white on black, the same", kWhite, kBlack, 21},
      {"a colour on itself", rgb(102, 128, 174), rgb(102, 128, 174), 1},
      {"#767676 on white", rgb(0x76, 0x76, 0x76), kWhite, 4.54},
      {"#777777 on white", rgb(0x77, 0x77, 0x77), kWhite, 4.48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005);
  }
}

TEST(PanelInk, IsThePalettesTextWhereItReadsAndBlackOrWhiteElsewhere)
{
  struct Case {
    const char* name;
    PanelColor fill, paletteText, ink;
  };
  // clang-format off
  const Case cases[] = {
      // The form's start colours under the default palette stay as they were.
      {"Colour 1's grey, default palette", rgb(226, 226, 226), kBlack, kBlack},
      {"Colour 2's pale yellow, default palette", rgb(255, 255, 225), kBlack, kBlack},
      {"Background's blue, default palette", rgb(102, 128, 174), kBlack, kBlack},
      // A dark theme's near-white text on the pale panels turns dark.
      {"Colour 1's grey, dark theme", rgb(226, 226, 226), kAdwaitaDarkText, kBlack},
      {"Colour 2's pale yellow, dark theme", rgb(255, 255, 225), kAdwaitaDarkText, kBlack},
      // Background's blue: near-white reads 3.4:1, white 4.0:1, black 5.3:1.
      {"Background's blue, dark theme", rgb(102, 128, 174), kAdwaitaDarkText, kBlack},
      // A dark colour the user picks takes light text.
      {"black picked, default palette", kBlack, kBlack, kWhite},
      {"navy picked, default palette", rgb(0, 0, 128), kBlack, kWhite},
      {"black picked, dark theme keeps its own text", kBlack, kAdwaitaDarkText, kAdwaitaDarkText},
      // A high-contrast palette's white text on a yellow the user picked.
      {"yellow picked, white text", rgb(255, 255, 0), kWhite, kBlack},
      // At the edge: white reads 4.54:1 on #767676 and is kept; on #777777
      // it falls short, and black (4.69:1) reads better.
      {"#767676 with white text", rgb(0x76, 0x76, 0x76), kWhite, kWhite},
      {"#777777 with white text", rgb(0x77, 0x77, 0x77), kWhite, kBlack},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PanelColor ink = PanelInk(c.fill, c.paletteText);
    EXPECT_EQ(ink.Value, c.ink.Value);
    EXPECT_GE(ContrastRatio(ink, c.fill), kReadableContrast);
  }
}

// Whatever the fill, the ink reaches 4.5:1: through every grey, and every
// corner and mid-point of the colour cube, for either palette's text.
TEST(PanelInk, AlwaysReadsOnAnyFill)
{
  for (int level = 0; level < 256; ++level)
    for (const PanelColor text : {kBlack, kWhite, kAdwaitaDarkText}) {
      const PanelColor grey = rgb(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
      EXPECT_GE(ContrastRatio(PanelInk(grey, text), grey), kReadableContrast) << level;
    }
  for (const int red : {0, 128, 255})
    for (const int green : {0, 128, 255})
      for (const int blue : {0, 128, 255}) {
        const PanelColor fill = rgb(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
        EXPECT_GE(ContrastRatio(PanelInk(fill, kAdwaitaDarkText), fill), kReadableContrast)
            << red << " " << green << " " << blue;
      }
}
