#pragma once
// Message boxes and the colour dialog, which the texture readers, the
// program loader's caller and the demo's rules open without knowing who
// shows them. The host that runs the demo hands its own dialogs down while
// it runs; tests put recorders over them. No toolkit appears here.
#include "core/PanelColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class MessageIcon { None, Error };

using MessageBoxFunction =
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)>;
// nullopt means cancelled.
using PickColourFunction =
    std::function<std::optional<PanelColor>(PanelColor initial, const std::string& title)>;

// Modal, OK only; returns when dismissed. A text breaks its lines at a
// carriage return, a line feed or both.
void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageIcon icon = MessageIcon::None);
std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title);

// Put over the host's dialogs for as long as they are set. Each returns the
// function that was in place; an empty function gives the host's back.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);
PickColourFunction SetPickColourFunction(PickColourFunction function);

// The dialogs of the host that runs the demo; empty functions when it goes.
// Without a host a box is written to standard error as "caption: text", and
// a pick is cancelled.
void SetHostDialogs(MessageBoxFunction box, PickColourFunction pick);
