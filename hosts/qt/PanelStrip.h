#pragma once
// The strip of the three colour panels along the bottom of the form, painted
// by Qt as the form shows it: BakPanel full width, below it Panel1 in the
// window colour holding Col1Panel at its left and Col2Panel at its right
// (over Col1Panel where the form is too narrow for both). Each colour panel
// is flat, filled with its colour, with a single-line border and its caption
// centred in the form's font.
#include "app/Demo.h"
#include "frame/ClientLayout.h"

#include <QImage>

class QFont;
class QPalette;

// layout.Width x layout.Strip pixels, top row first.
QImage PaintPanelStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                       const ColorPanel& col1Panel, const ColorPanel& col2Panel, const QFont& font,
                       const QPalette& palette);
