#include "hosts/win32/Dialogs.h"

#include "os/win32/Utf16.h"

#include <commdlg.h>

namespace {

// The colour dialog has no title of its own to set, only its hook's first
// message, which gets the title through the dialog's custom data.
UINT_PTR CALLBACK titleHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
  if (message == WM_INITDIALOG) {
    const auto* choice = reinterpret_cast<const CHOOSECOLORW*>(lParam);
    SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(choice->lCustData));
  }
  return 0; // the dialog's own handling goes on
}

} // namespace

void Win32MessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  const std::wstring wideText = Utf16(text);
  const std::wstring wideCaption = Utf16(caption);
  UINT type = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND;
  if (icon == MessageIcon::Error)
    type |= MB_ICONERROR;
  MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), type);
}

std::optional<PanelColor> ColourDialog::Pick(HWND owner, PanelColor initial,
                                             const std::string& title)
{
  const std::wstring wideTitle = Utf16(title);
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner;
  // A panel colour is a COLORREF: 0x00BBGGRR.
  choice.rgbResult = COLORREF(initial.Value);
  choice.lpCustColors = customColours.data();
  choice.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  choice.lpfnHook = titleHook;
  choice.lCustData = reinterpret_cast<LPARAM>(wideTitle.c_str());
  if (!ChooseColorW(&choice))
    return std::nullopt;
  return PanelColor{std::uint32_t(choice.rgbResult & 0xFFFFFFu)};
}
