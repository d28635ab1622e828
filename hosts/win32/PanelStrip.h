#pragma once
// The strip of colour panels painted with GDI, as the form shows it: the
// window colour behind, BakPanel over the strip's top rows, and in Panel1
// Col1Panel at the left and Col2Panel at the right, each filled with its
// colour, framed by a one-pixel border in the window-text colour and its
// caption centred in the form's font.
#include "app/Demo.h"
#include "frame/ClientLayout.h"
#include "core/PanelColor.h"
#include "frame/Renderer.h"

// Into gets layout.Width x layout.Strip RGBA pixels, top row first, alpha
// opaque; false when GDI could not paint it (Into is left as it was).
bool PaintPanelStrip(const ClientLayout& layout, const ColorPanel& bakPanel,
                     const ColorPanel& col1Panel, const ColorPanel& col2Panel, PanelImage& into);

// The window colour the strip shows behind the two colour panels' row: the
// system's button face.
PanelColor WindowColour();
