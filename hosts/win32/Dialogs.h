#pragma once
// The system's own message box and colour dialog, which the form hands down
// to the demo (core/Dialogs.h).
#include "core/Dialogs.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

// Modal for the whole program, with an OK button only and no owner window;
// a carriage return breaks the line, as the system's box does by itself.
void Win32MessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

// The system's colour dialog, owned by the form, preselected with initial and
// titled with title. The sixteen custom colours the user made in it are kept
// for the next time it opens.
class ColourDialog {
public:
  std::optional<PanelColor> Pick(HWND owner, PanelColor initial, const std::string& title);

private:
  std::array<COLORREF, 16> customColours{};
};
