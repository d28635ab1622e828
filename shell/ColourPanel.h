#pragma once
// A flat panel with a one-pixel border, a centred caption and a fill given as
// a Windows colour value (0x00BBGGRR, red in the lowest byte).
#include <QFrame>
#include <QString>

#include <cstdint>

class TColourPanel : public QFrame {
  Q_OBJECT
public:
  TColourPanel(const QString& caption, std::uint32_t color, QWidget* parent);

  std::uint32_t Color() const { return color; }
  void SetColor(std::uint32_t value);
  const QString& Caption() const { return caption; }

signals:
  void clicked(TColourPanel* sender);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString caption;
  std::uint32_t color;
  bool pressed = false;
};

QColor ColorFromWindows(std::uint32_t color);
