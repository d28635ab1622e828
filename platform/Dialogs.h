#pragma once
// Message boxes and the colour dialog, behind replaceable functions so that
// tests record what the program would have shown. No Qt types appear here.
#include "platform/PanelColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class MessageIcon { None, Error };

using MessageBoxFunction =
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)>;

// Modal, OK only; returns when dismissed.
void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageIcon icon = MessageIcon::None);
// Returns the function that was in place; an empty function restores the Qt box.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);

// nullopt means cancelled.
using PickColourFunction =
    std::function<std::optional<PanelColor>(PanelColor initial, const std::string& title)>;

std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title);
PickColourFunction SetPickColourFunction(PickColourFunction function);
