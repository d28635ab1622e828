#pragma once
// The toolkit's message box and colour dialog, which the form hands down as
// the program's own while it runs.
// Where the form draws its own title bar, they get one of the same kind.
#include "core/Dialogs.h"
#include "hosts/qt/WindowSystem.h"

void QtMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                  TitleBar titleBar);
std::optional<PanelColor> QtPickColour(PanelColor initial, const std::string& title,
                                       TitleBar titleBar);
