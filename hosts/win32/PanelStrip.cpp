#include "hosts/win32/PanelStrip.h"

#include "frame/FormDescription.h"
#include "frame/PanelInk.h"
#include "os/win32/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {

// The form's font. Its height is the character height (negative: without
// the space above the letters), scaled to the strip's device pixels.
constexpr const wchar_t* kFormFont = L"MS Sans Serif";

COLORREF colorOf(PanelColor color)
{
  return RGB(color.Red(), color.Green(), color.Blue());
}

// A rect of the client moved into the strip, whose top row is client row
// layout.Height - layout.Strip.
RECT inStrip(const ClientLayout& layout, const PixelRect& rect)
{
  const int top = rect.Y - (layout.Height - layout.Strip);
  return RECT{rect.X, top, rect.X + rect.Width, top + rect.Height};
}

void fill(HDC dc, const RECT& rect, COLORREF color)
{
  // ExtTextOut with an opaque rectangle fills without a brush to make.
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The caption and the border in the window-text colour where it reads on the
// panel's colour, dark or light where it does not (a high-contrast scheme's
// text on a pale panel, the default's on a dark colour picked).
void paintPanel(HDC dc, const ClientLayout& layout, const PixelRect& rect, const ColorPanel& panel,
                COLORREF windowText)
{
  // A COLORREF is laid out as a panel colour is: 0x00BBGGRR.
  const COLORREF ink =
      colorOf(PanelInk(panel.Color(), PanelColor{std::uint32_t(windowText & 0xFFFFFFu)}));
  const RECT area = inStrip(layout, rect);
  fill(dc, area, colorOf(panel.Color()));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  std::wstring caption = Utf16(panel.Caption());
  RECT textArea = area;
  DrawTextW(dc, caption.data(), int(caption.size()), &textArea,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The border lies inside the panel's rect, as a frame's does.
  const int border = layout.Border;
  fill(dc, {area.left, area.top, area.right, area.top + border}, ink);
  fill(dc, {area.left, area.bottom - border, area.right, area.bottom}, ink);
  fill(dc, {area.left, area.top, area.left + border, area.bottom}, ink);
  fill(dc, {area.right - border, area.top, area.right, area.bottom}, ink);
}

} // namespace

bool PaintPanelStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                     const ColorPanel& col1Panel, const ColorPanel& col2Panel, PanelImage& into)
{
  const int width = std::max(layout.Width, 1);
  const int height = std::max(layout.Strip, 1);
  BITMAPINFO information{};
  information.bmiHeader.biSize = sizeof information.bmiHeader;
  information.bmiHeader.biWidth = width;
  information.bmiHeader.biHeight = -height; // negative: the top row first
  information.bmiHeader.biPlanes = 1;
  information.bmiHeader.biBitCount = 32;
  information.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr)
    return false;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &information, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    DeleteDC(dc);
    return false;
  }
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font =
      CreateFontW(-std::max(1, int(std::lround(FormDescription::kFontPixels * layout.Ratio))), 0, 0,
                  0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFormFont);
  const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;

  const COLORREF window = GetSysColor(COLOR_BTNFACE);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  fill(dc, {0, 0, width, height}, window);
  paintPanel(dc, layout, layout.BakPanel, bakPanel, ink);
  paintPanel(dc, layout, layout.Col1Panel, col1Panel, ink);
  paintPanel(dc, layout, layout.Col2Panel, col2Panel, ink);
  GdiFlush();

  // GDI's 32-bit pixels are blue, green, red and a fourth byte it leaves 0.
  into.Width = width;
  into.Height = height;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  into.Rgba.resize(pixels * 4);
  const auto* bgrx = static_cast<const std::uint8_t*>(bits);
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    into.Rgba[pixel * 4 + 0] = bgrx[pixel * 4 + 2];
    into.Rgba[pixel * 4 + 1] = bgrx[pixel * 4 + 1];
    into.Rgba[pixel * 4 + 2] = bgrx[pixel * 4 + 0];
    into.Rgba[pixel * 4 + 3] = 0xFF;
  }

  if (oldFont != nullptr)
    SelectObject(dc, oldFont);
  if (font != nullptr)
    DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return true;
}

PanelColor WindowColour()
{
  // A COLORREF is laid out as a panel colour is: 0x00BBGGRR.
  return PanelColor{std::uint32_t(GetSysColor(COLOR_BTNFACE) & 0xFFFFFFu)};
}
