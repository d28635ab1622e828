#pragma once
// The toolkit's message box and colour dialog, which the form hands down as
// the program's own while it runs.
#include "core/Dialogs.h"

void QtMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);
std::optional<PanelColor> QtPickColour(PanelColor initial, const std::string& title);
