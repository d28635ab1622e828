#pragma once
// The main form as it is designed: sizes in logical pixels (96 per inch) and
// what the three colour panels start with. The panels' colours are
// 0x00BBGGRR values, red in the lowest byte.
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

} // namespace FormDescription
