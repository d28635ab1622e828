/*
 * Sends message boxes and colour picks to the functions installed at the moment of the call. Both
 * setters and both callers work on one shared set of slots, in which an override hides the host's
 * function without erasing it.
 */
#include "core/Dialogs.h"

#include <cstdio>
#include <utility>

namespace {

// What a box is shown with: what is put over the host's (a test's
// recorder), else the host's, else a line on standard error.
struct DialogSlots {
  MessageBoxFunction box;
  PickColourFunction pick;
  MessageBoxFunction hostBox;
  PickColourFunction hostPick;
};

DialogSlots& slots()
{
  // Built on the first call, so a setter may run before main.
  static DialogSlots dialogs;
  return dialogs;
}

void writeBox(const std::string& text, const std::string& caption)
{
  std::string line = caption + ": ";
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A carriage return takes a following line feed with it, so "a\r\nb" prints one break, not
    // two; a lone line feed passes through below.
    if (text[at] == '\r') {
      line += '\n';
      if (at + 1 < text.size() && text[at + 1] == '\n')
        ++at;
    } else {
      line += text[at];
    }
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

} // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  const DialogSlots& dialogs = slots();
  if (dialogs.box)
    dialogs.box(text, caption, icon);
  else if (dialogs.hostBox)
    dialogs.hostBox(text, caption, icon);
  else
    writeBox(text, caption);
}

std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title)
{
  const DialogSlots& dialogs = slots();
  if (dialogs.pick)
    return dialogs.pick(initial, title);
  if (dialogs.hostPick)
    return dialogs.hostPick(initial, title);
  return std::nullopt;
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function)
{
  // Handing back the old function lets a caller restore it afterwards.
  return std::exchange(slots().box, std::move(function));
}

PickColourFunction SetPickColourFunction(PickColourFunction function)
{
  return std::exchange(slots().pick, std::move(function));
}

void SetHostDialogs(MessageBoxFunction box, PickColourFunction pick)
{
  // Overrides stay in place when the host changes.
  slots().hostBox = std::move(box);
  slots().hostPick = std::move(pick);
}
