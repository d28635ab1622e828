#pragma once
// What a host gives the demo: only what its window system alone can do. A
// host (the Qt form on Linux, a Win32 window on Windows, a test's own) makes
// the window and the context, runs the message loop and hands each event to
// the demo's rules (app/Demo.h), which call back through this. Every call
// comes on the host's one thread.
#include "app/OptionValues.h"
#include "core/Dialogs.h"
#include "frame/ClientLayout.h"
#include "frame/Renderer.h"

#include <functional>
#include <optional>
#include <string>

class ColorPanel;

// The client area as the window system has it now.
struct ClientArea {
  ClientSize Logical; // in logical pixels (96 per inch at scale 1)
  double Ratio = 1;   // device pixels per logical pixel
};

// How much of the window the window system shows.
enum class Showing {
  Hidden,  // unmapped, minimised, on another workspace, or never shown yet
  Covered, // shown, but wholly covered by other windows
  Seen,
};

class Host {
public:
  virtual ~Host() = default;

  virtual ClientArea Client() const = 0;
  virtual Showing Shown() const = 0;

  // The context current on the window's drawable, ready for a frame; false
  // when it cannot be made so.
  virtual bool MakeCurrent() = 0;
  // Presents the whole drawable.
  virtual void Present() = 0;
  // The swap interval the window's frames are presented with from now on,
  // and whether the window system took (or, until the window's drawable is
  // current, offers a way to set) the one asked for last.
  virtual void SetSwapInterval(int interval) = 0;
  virtual bool SwapControlled() const = 0;

  // The strip of panels along the bottom of the client, as the form shows
  // it: BakPanel full width, below it Panel1 in the window colour holding
  // Col1Panel at its left and Col2Panel at its right (over Col1Panel where
  // the form is too narrow for both); each colour panel flat, filled with
  // its colour, with a single-line border and its caption centred in the
  // form's font. Into gets layout.Width x layout.Strip RGBA pixels, top row
  // first, in device pixels.
  virtual void PaintPanels(const ClientLayout& layout, const ColorPanel& bakPanel,
                           const ColorPanel& col1Panel, const ColorPanel& col2Panel,
                           PanelImage& into) = 0;
  // Whether the window shows the strip itself, in a surface of its own below
  // the drawable, which then holds only the client's rows above the strip:
  // frames are drawn and presented without the panels, and PaintPanels is
  // still asked whenever the strip changes, so the host knows when to show it
  // again. Most hosts draw the strip into the drawable with every frame.
  virtual bool PanelsApart() const { return false; }

  // The host's own modal dialogs, which the demo hands down (core/Dialogs.h).
  virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                              MessageIcon icon) = 0;
  virtual std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title) = 0;

  // Closes the form, which ends the program.
  virtual void Close() = 0;
  // Ends the message loop; asked before the loop runs, it keeps it from
  // running at all.
  virtual void Quit() = 0;
  // Calls action once from the message loop after milliseconds, unless the
  // host has gone by then.
  virtual void After(int milliseconds, std::function<void()> action) = 0;
};
