#pragma once
// The main form as it is designed: sizes in logical pixels (96 per inch),
// what the three colour panels start with and the pixel format its drawable
// is asked for. The panels' colours are 0x00BBGGRR values, red in the lowest
// byte.
#include "core/PanelColor.h"

namespace FormDescription {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 680;
constexpr int kPanel1Height = 39;   // the bottom edge, under Col1Panel and Col2Panel
constexpr int kBakPanelHeight = 41; // directly above Panel1
constexpr int kColorPanelWidth = 400;
constexpr int kFontPixels = 11;

constexpr PanelColor kColor1Start{0xE2E2E2};     // 226, 226, 226
constexpr PanelColor kColor2Start{0xE1FFFF};     // 255, 255, 225
constexpr PanelColor kBackgroundStart{0xAE8066}; // 102, 128, 174

// Bits of each channel and buffer, as a host asks its window system for
// them; every host of the frame asks for this one.
struct PixelFormatBits {
  int Red = 0, Green = 0, Blue = 0, Alpha = 0;
  int Depth = 0, Stencil = 0;
  bool DoubleBuffered = false;
};
// 8-bit red, green and blue in 32-bit pixels, 24-bit depth, no stencil,
// double buffered. No alpha channel: nothing reads the destination's alpha,
// and asking for one made every frame dearer to draw and to present
// (the Qt host's surface format says where that was measured).
constexpr PixelFormatBits kPixelFormat{8, 8, 8, 0, 24, 0, true};

} // namespace FormDescription
