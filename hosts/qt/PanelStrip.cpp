#include "hosts/qt/PanelStrip.h"

#include "frame/PanelInk.h"

#include <QFont>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

QColor qtColor(PanelColor color)
{
  return QColor(color.Red(), color.Green(), color.Blue());
}

// A rect of the client moved into the strip, whose top row is client row
// layout.Height - layout.Strip.
QRect inStrip(const ClientLayout& layout, const PixelRect& rect)
{
  return QRect(rect.X, rect.Y - (layout.Height - layout.Strip), rect.Width, rect.Height);
}

// The caption and the border in the palette's text colour where it reads on
// the panel's colour, dark or light where it does not (a dark theme's text on
// a pale panel, the default's on a dark colour picked).
void paintPanel(QPainter& painter, const QRect& rect, const ColorPanel& panel, int border,
                const QColor& paletteText)
{
  const QColor ink =
      qtColor(PanelInk(panel.Color(), PanelColor::FromRGB(std::uint8_t(paletteText.red()),
                                                          std::uint8_t(paletteText.green()),
                                                          std::uint8_t(paletteText.blue()))));
  painter.fillRect(rect, qtColor(panel.Color()));
  painter.setPen(ink);
  painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(panel.Caption()));
  // The border lies inside the panel's rect, as a frame's does.
  for (const QRect& edge : {QRect(rect.left(), rect.top(), rect.width(), border),
                            QRect(rect.left(), rect.bottom() - border + 1, rect.width(), border),
                            QRect(rect.left(), rect.top(), border, rect.height()),
                            QRect(rect.right() - border + 1, rect.top(), border, rect.height())})
    painter.fillRect(edge, ink);
}

} // namespace

QImage PaintPanelStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                       const ColorPanel& col1Panel, const ColorPanel& col2Panel, const QFont& font,
                       const QPalette& palette)
{
  QImage strip(std::max(layout.Width, 1), std::max(layout.Strip, 1), QImage::Format_RGBA8888);
  strip.fill(palette.color(QPalette::Window));
  QPainter painter(&strip);
  // Pixel-exact fills and borders; only the captions are smoothed.
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // The form's font is sized in logical pixels; the strip is in device pixels.
  QFont deviceFont(font);
  deviceFont.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * layout.Ratio))));
  painter.setFont(deviceFont);
  const QColor ink = palette.color(QPalette::WindowText);
  painter.fillRect(inStrip(layout, layout.Panel1), palette.color(QPalette::Window));
  paintPanel(painter, inStrip(layout, layout.BakPanel), bakPanel, layout.Border, ink);
  paintPanel(painter, inStrip(layout, layout.Col1Panel), col1Panel, layout.Border, ink);
  paintPanel(painter, inStrip(layout, layout.Col2Panel), col2Panel, layout.Border, ink);
  return strip;
}
