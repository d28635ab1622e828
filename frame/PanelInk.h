#pragma once
// The colour a panel's caption and border are drawn in, chosen against the
// panel's own colour, so that both can be read on any colour the user picks
// in any palette the desktop gives (a dark theme's near-white text on a pale
// panel, the default black on a dark one). Contrast is measured as the Web
// Content Accessibility Guidelines measure it. Pure: no toolkit.
#include "core/PanelColor.h"

// 0 for black to 1 for white: the sRGB channels made linear, weighted by
// how bright each looks.
double RelativeLuminance(PanelColor color);
// (lighter + 0.05) / (darker + 0.05): 1 for the same colour, 21 for black
// on white. Text of 4.5 or more reads well.
double ContrastRatio(PanelColor a, PanelColor b);

constexpr double kReadableContrast = 4.5;

// The palette's own text colour where it reads on fill; otherwise black or
// white, whichever reads better there (one of them always reaches 4.5).
PanelColor PanelInk(PanelColor fill, PanelColor paletteText);
