#pragma once
// Our own title bar and outline, painted by Qt where the window system draws
// none (a Wayland compositor without server-side decorations, where the
// toolkit's own decorations are switched off: see WindowSystem.h): the
// window's title, the buttons, the outline, in the colours of the desktop's
// palette, light or dark, at its scale. Where each part lies is
// frame/TitleBarLayout's.
#include "frame/TitleBarLayout.h"
#include "hosts/qt/WindowSystem.h"

#include <QColor>

#include <memory>

class QDialog;
class QPainter;
class QPalette;
class QString;

struct TitleBarLook {
  bool Active = true;
  WindowPart Hovered = WindowPart::None;
  WindowPart Pressed = WindowPart::None;
};

// Every colour of the bar is the palette's window colour moved toward its
// text colour by a share, one rule for a light palette and a dark one: the
// bar a tenth of the way (less while the window is inactive), the outline
// further, a button under the pointer or pressed further still.
namespace TitleBarShade {
constexpr double kActiveBar = 0.10;
constexpr double kInactiveBar = 0.04;
constexpr double kOutline = 0.40;
constexpr double kHovered = 0.22;
constexpr double kPressed = 0.34;
constexpr double kInactiveText = 0.55; // the title and glyphs of an inactive window
} // namespace TitleBarShade

QColor ShadeTowardText(const QPalette& palette, double share);

// The outline around the window, where its state has one.
void PaintWindowOutline(QPainter& painter, const TitleBarLayout& layout, const QPalette& palette);
// The bar: its fill, the title centred (cut short where the buttons leave
// too little room), the buttons' glyphs (restore for a maximised window).
// In the window's logical coordinates.
void PaintTitleBar(QPainter& painter, const TitleBarLayout& layout, const QString& title,
                   const QPalette& palette, const TitleBarLook& look);

// While it lives, a dialog shown where the form draws its own title bar has
// one too: its title, a close button that rejects it, the bar to drag it by,
// and the outline. Elsewhere it does nothing, and the window system's title
// bar stays.
class DialogTitleBar {
public:
  DialogTitleBar(QDialog& dialog, TitleBar titleBar);
  ~DialogTitleBar();
  DialogTitleBar(const DialogTitleBar&) = delete;
  DialogTitleBar& operator=(const DialogTitleBar&) = delete;

private:
  class Bar;
  std::unique_ptr<Bar> bar;
};
