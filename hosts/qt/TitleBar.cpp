/*
 * Paints a window's title bar and outline from a computed layout, and gives a dialog such a bar
 * through a child widget. The painting functions keep no state; colours come from the palette they
 * are handed. The widget watches the dialog's events to follow its size, title and activation, and
 * works out the layout anew whenever it paints or tests a position. Mouse events set the hovered
 * and pressed parts, which the next paint shows, and a full click on the close button rejects the
 * dialog.
 */
#include "hosts/qt/TitleBar.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

namespace shade = TitleBarShade;

// A glyph's box inside its button, in logical pixels.
constexpr double kGlyph = 10;

QRectF glyphBox(const PixelRect& button)
{
  // Half a pixel in, so that a line of one logical pixel covers whole
  // device pixels at every whole scale.
  const double left = button.X + std::floor((button.Width - kGlyph) / 2) + 0.5;
  const double top = button.Y + std::floor((button.Height - kGlyph) / 2) + 0.5;
  // One less than kGlyph, because the pen adds half a pixel on each side: a button at X 100, 30
  // wide, gives lines from 110.5 to 119.5, whose ink covers 110 to 120.
  return {left, top, kGlyph - 1, kGlyph - 1};
}

void paintButton(QPainter& painter, const PixelRect& button, WindowPart part, bool maximised,
                 const QPalette& palette, const TitleBarLook& look, const QColor& ink)
{
  if (button.Width <= 0)
    return;
  const QRectF box(button.X, button.Y, button.Width, button.Height);
  if (look.Pressed == part || look.Hovered == part) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        ShadeTowardText(palette, look.Pressed == part ? shade::kPressed : shade::kHovered));
    painter.drawEllipse(box);
  }
  painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  const QRectF glyph = glyphBox(button);
  switch (part) {
  case WindowPart::Minimise:
    painter.drawLine(QPointF(glyph.left(), glyph.bottom()), glyph.bottomRight());
    break;
  case WindowPart::Maximise:
    if (maximised) {
      // Restore: a window in front of another.
      painter.drawRect(glyph.adjusted(0, 3, -3, 0));
      // The rear window, 3 up and 3 right of the front one, left open where the front one hides
      // it. From the box's top left the line runs (3,3), (3,0), (9,0), (9,6), (6,6), so both ends
      // meet the front window's edges.
      painter.drawPolyline(QPolygonF(
          {glyph.topLeft() + QPointF(3, 3), glyph.topLeft() + QPointF(3, 0), glyph.topRight(),
           glyph.bottomRight() - QPointF(0, 3), glyph.bottomRight() - QPointF(3, 3)}));
    } else {
      painter.drawRect(glyph);
    }
    break;
  case WindowPart::Close:
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawLine(glyph.topLeft(), glyph.bottomRight());
    painter.drawLine(glyph.topRight(), glyph.bottomLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    break;
  default:
    break;
  }
}

} // namespace

// Mixes red, green and blue separately; the result is opaque. With 240 for the window, 40 for the
// text and a share of 0.10, a channel becomes 220; with the two swapped it becomes 60, so one
// share serves light and dark. The share must lie in 0 to 1 to keep channels in range.
QColor ShadeTowardText(const QPalette& palette, double share)
{
  const QColor from = palette.color(QPalette::Window), to = palette.color(QPalette::WindowText);
  const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

void PaintWindowOutline(QPainter& painter, const TitleBarLayout& layout, const QPalette& palette)
{
  const int outline = layout.Outline;
  if (outline <= 0)
    return;
  const QColor colour = ShadeTowardText(palette, shade::kOutline);
  const int width = layout.Width, height = layout.Height;
  painter.fillRect(0, 0, width, outline, colour);
  painter.fillRect(0, height - outline, width, outline, colour);
  painter.fillRect(0, 0, outline, height, colour);
  painter.fillRect(width - outline, 0, outline, height, colour);
}

void PaintTitleBar(QPainter& painter, const TitleBarLayout& layout, const QString& title,
                   const QPalette& palette, const TitleBarLook& look)
{
  const PixelRect& bar = layout.Bar;
  if (bar.Width <= 0 || bar.Height <= 0)
    return;
  painter.save();
  painter.fillRect(bar.X, bar.Y, bar.Width, bar.Height,
                   ShadeTowardText(palette, look.Active ? shade::kActiveBar : shade::kInactiveBar));
  const QColor ink = look.Active ? palette.color(QPalette::WindowText)
                                 : ShadeTowardText(palette, shade::kInactiveText);

  // Centred on the whole bar, as desktops centre a title, in the room the
  // buttons leave on both sides.
  const PixelRect& first = layout.Minimise.Width > 0 ? layout.Minimise : layout.Close;
  // The same width is given up on the left to keep the centre: with a bar at 0, 400 wide, and the
  // first button at 310, this is 90, the title gets 90 to 310 and its middle is 200, the bar's
  // own.
  const int buttons = first.Width > 0 ? bar.X + bar.Width - first.X : 0;
  const QRect room(bar.X + buttons, bar.Y, std::max(bar.Width - 2 * buttons, 0), bar.Height);
  QFont font = QGuiApplication::font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(room, Qt::AlignCenter,
                   QFontMetrics(font).elidedText(title, Qt::ElideRight, room.width()));

  const bool maximised = layout.State == WindowState::Maximised;
  paintButton(painter, layout.Minimise, WindowPart::Minimise, maximised, palette, look, ink);
  paintButton(painter, layout.Maximise, WindowPart::Maximise, maximised, palette, look, ink);
  paintButton(painter, layout.Close, WindowPart::Close, maximised, palette, look, ink);
  painter.restore();
}

// The dialog's bar: a child widget over the dialog's top rows, which the
// dialog's contents make room for, and a watch on the dialog that keeps it
// at the dialog's width and paints the outline under the dialog's own
// painting.
class DialogTitleBar::Bar final : public QWidget {
public:
  explicit Bar(QDialog& window) : QWidget(&window), dialog(window)
  {
    const TitleBarLayout layout = currentLayout();
    // Set once, not at each resize; the dialog's layout keeps its contents inside these margins,
    // clear of bar and outline.
    dialog.setContentsMargins(layout.Client.X, layout.Client.Y, layout.Outline, layout.Outline);
    // Without tracking, moves arrive only while a mouse button is held, and the close button would
    // not light up under the pointer.
    setMouseTracking(true);
    place();
    dialog.installEventFilter(this);
    show();
  }
  ~Bar() override { dialog.removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched != &dialog)
      return false;
    switch (event->type()) {
    case QEvent::Resize:
      place();
      break;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
      update();
      break;
    case QEvent::Paint: {
      // Before the dialog's own painting, over the background the toolkit
      // has just filled; the dialog paints nothing along its edges.
      QPainter painter(&dialog);
      // The braces end this painter before the dialog's own paintEvent can open one; a widget
      // takes one active painter at a time.
      PaintWindowOutline(painter, currentLayout(), dialog.palette());
      break;
    }
    default:
      break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    const TitleBarLayout layout = currentLayout();
    // The layout is in the dialog's coordinates, while this widget's origin is the bar's corner.
    painter.translate(-layout.Bar.X, -layout.Bar.Y);
    PaintTitleBar(painter, layout, dialog.windowTitle(), dialog.palette(),
                  {dialog.isActiveWindow(), hovered, pressed});
  }

  void mousePressEvent(QMouseEvent* event) override
  {
    if (event->button() != Qt::LeftButton)
      return;
    const WindowPart part = partAt(event->position());
    if (part == WindowPart::Caption) {
      // The window system takes over the drag and may keep the release to itself, so pressed is
      // not set for a move.
      if (QWindow* window = dialog.windowHandle())
        window->startSystemMove();
    } else if (part == WindowPart::Close) {
      pressed = part;
      update();
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override
  {
    // Cleared by any release: a press that ends off the button, or during which another mouse
    // button is let go first, closes nothing.
    const WindowPart was = std::exchange(pressed, WindowPart::None);
    update();
    // A click, as on the desktop: pressed and released over the button.
    if (was == WindowPart::Close && event->button() == Qt::LeftButton &&
        partAt(event->position()) == WindowPart::Close)
      dialog.reject();
  }

  void mouseMoveEvent(QMouseEvent* event) override
  {
    const WindowPart over = partAt(event->position());
    const WindowPart shown = over == WindowPart::Close ? over : WindowPart::None;
    if (shown != hovered) {
      hovered = shown;
      update();
    }
  }

  void leaveEvent(QEvent*) override
  {
    // No move event follows once the pointer is outside, so the highlight has to be dropped here.
    hovered = WindowPart::None;
    update();
  }

private:
  TitleBarLayout currentLayout() const
  {
    return ComputeTitleBarLayout(dialog.width(), dialog.height(), WindowState::Normal,
                                 TitleButtons::CloseOnly);
  }
  void place()
  {
    const PixelRect bar = currentLayout().Bar;
    setGeometry(bar.X, bar.Y, bar.Width, bar.Height);
    raise();
  }
  // In the dialog's coordinates, which the layout's are. A dialog is not
  // resized by hand: its bar's top rows move it too.
  WindowPart partAt(const QPointF& position) const
  {
    // Adding the bar's own place turns widget coordinates into the dialog's: with the bar at
    // (1,1), a press at (10,5) is tested at (11,6).
    const QPointF at = position + QPointF(pos());
    const WindowPart part = HitTestTitleBar(currentLayout(), at.x(), at.y()).Part;
    return part == WindowPart::Border ? WindowPart::Caption : part;
  }

  QDialog& dialog;
  WindowPart hovered = WindowPart::None;
  WindowPart pressed = WindowPart::None;
};

// The dialog must outlive this object: the bar is its child but is owned here, and the bar's
// destructor calls the dialog.
DialogTitleBar::DialogTitleBar(QDialog& dialog, TitleBar titleBar)
{
  if (titleBar == TitleBar::Own)
    bar = std::make_unique<Bar>(dialog);
}

// Defined here, where Bar is a complete type, because unique_ptr needs that to delete it.
DialogTitleBar::~DialogTitleBar() = default;
