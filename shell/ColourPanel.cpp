/*
 * Paints a filled panel with a centred caption and turns a left press and release over it into a
 * clicked signal that carries the panel itself.
 */
#include "shell/ColourPanel.h"

#include <QMouseEvent>
#include <QPainter>

QColor ColorFromWindows(std::uint32_t value)
{
  // 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TColourPanel::TColourPanel(const QString& text, std::uint32_t value, QWidget* parent)
    : QFrame(parent), caption(text), color(value)
{
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
}

void TColourPanel::SetColor(std::uint32_t value)
{
  color = value;
  update();
}

void TColourPanel::paintEvent(QPaintEvent* event)
{
  {
    // The inner block ends this painter before QFrame starts its own on the same widget; the
    // border is then drawn over the fill.
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromWindows(color));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, caption);
  }
  QFrame::paintEvent(event);
}

void TColourPanel::mousePressEvent(QMouseEvent* event)
{
  pressed = event->button() == Qt::LeftButton;
}

// A click, as on the desktop: pressed and released over the panel.
void TColourPanel::mouseReleaseEvent(QMouseEvent* event)
{
  const bool wasPressed = pressed;
  // Each release uses up the press, so one press gives at most one click.
  pressed = false;
  if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked(this);
}
