#pragma once
// The three colour panels along the bottom of the form. They are drawn into
// the form's one OpenGL surface, so a panel is only its caption and colour;
// where it lies comes from the form's layout.
#include "core/PanelColor.h"
#include "frame/ClientLayout.h"

#include <QImage>
#include <QString>

#include <utility>

class QFont;
class QPalette;

class ColorPanel {
public:
  ColorPanel(QString text, PanelColor start) : caption(std::move(text)), color(start) {}

  PanelColor Color() const { return color; }
  void SetColor(PanelColor value) { color = value; }
  const QString& Caption() const { return caption; }

private:
  QString caption;
  PanelColor color;
};

// The strip along the bottom of the client, as the form shows it: BakPanel
// full width, below it Panel1 in the window colour holding Col1Panel at its
// left and Col2Panel at its right (over Col1Panel where the form is too
// narrow for both). Each colour panel is flat, filled with its colour, with
// a single-line border and its caption centred in the form's font.
// layout.Width x layout.Strip pixels, top row first.
QImage PaintPanelStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                       const ColorPanel& col1Panel, const ColorPanel& col2Panel, const QFont& font,
                       const QPalette& palette);
