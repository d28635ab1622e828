// What the Windows program's tests cannot see from the X server: the dialogs'
// own texts and fields. Run under wine beside the program, in the same wine
// session, it finds a dialog by its caption and reads or fills it.
//
//   dialog_probe box CAPTION [BUTTON]    waits for a message box, prints
//                                        "text: ..." (carriage returns as
//                                        \r) and "icon: yes|no", then
//                                        presses BUTTON: ok (the default),
//                                        retry, cancel, or none
//   dialog_probe press CAPTION ID        waits for a dialog and presses its
//                                        button of that ID (an installer's
//                                        Next is 1)
//   dialog_probe colour TITLE            waits for the colour dialog, prints
//                                        its colour "red green blue"
//   dialog_probe colour TITLE R G B      the same, then sets the colour in
//                                        its fields and confirms it
//   dialog_probe cancel TITLE            waits for a dialog and cancels it
//   dialog_probe resources PROGRAM       prints the program's version texts
//                                        ("FileDescription: ..." and so on)
//                                        and "icons: N"
//
// Every wait ends after 20 s with status 1.
#include <windows.h>

#include <colordlg.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kWaitMs = 20000;
// The message box's text control, in every version of the system's box.
constexpr int kBoxText = 0xFFFF;

std::wstring wide(const char* text)
{
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring result(std::size_t(length > 0 ? length - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
  return result;
}

std::string utf8(const std::wstring& text)
{
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(std::size_t(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), result.data(), length, nullptr,
                      nullptr);
  return result;
}

// A dialog (the system's dialog class) of that caption, once it is shown.
HWND waitForDialog(const std::wstring& caption)
{
  const DWORD started = GetTickCount();
  while (GetTickCount() - started < kWaitMs) {
    HWND dialog = FindWindowW(L"#32770", caption.c_str());
    if (dialog != nullptr && IsWindowVisible(dialog))
      return dialog;
    Sleep(20);
  }
  std::fprintf(stderr, "dialog_probe: no dialog \"%s\" within %lu ms\n", utf8(caption).c_str(),
               kWaitMs);
  std::exit(1);
}

std::wstring textOf(HWND window)
{
  wchar_t text[4096] = {};
  SendMessageW(window, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text));
  return text;
}

// The icon a message box shows, if any: a static control showing an icon.
bool showsIcon(HWND box)
{
  bool found = false;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM result) -> BOOL {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0)
          *reinterpret_cast<bool*>(result) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void press(HWND dialog, int button)
{
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// A message box of that caption, once it is shown: a dialog that holds the
// box's text, which another dialog of the same caption (an installer's own
// window) does not.
HWND waitForBox(const std::wstring& caption)
{
  struct Search {
    const std::wstring* caption;
    HWND found;
  };
  const DWORD started = GetTickCount();
  while (GetTickCount() - started < kWaitMs) {
    Search search{&caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* wanted = reinterpret_cast<Search*>(data);
          wchar_t className[16] = {};
          GetClassNameW(window, className, 16);
          if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window) &&
              textOf(window) == *wanted->caption && GetDlgItem(window, kBoxText) != nullptr) {
            wanted->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr)
      return search.found;
    Sleep(20);
  }
  std::fprintf(stderr, "dialog_probe: no message box \"%s\" within %lu ms\n", utf8(caption).c_str(),
               kWaitMs);
  std::exit(1);
}

int box(const std::wstring& caption, const std::string& button)
{
  int pressed = 0;
  if (button == "ok")
    pressed = IDOK;
  else if (button == "retry")
    pressed = IDRETRY;
  else if (button == "cancel")
    pressed = IDCANCEL;
  else if (button != "none") {
    std::fprintf(stderr, "dialog_probe: no button %s\n", button.c_str());
    return 2;
  }
  HWND dialog = waitForBox(caption);
  std::string text = utf8(textOf(GetDlgItem(dialog, kBoxText)));
  std::string shown;
  for (const char c : text) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else
      shown += c;
  }
  std::printf("text: %s\nicon: %s\n", shown.c_str(), showsIcon(dialog) ? "yes" : "no");
  std::fflush(stdout);
  if (pressed != 0)
    press(dialog, pressed);
  return 0;
}

int colour(const std::wstring& title, int argc, char* argv[])
{
  HWND dialog = waitForDialog(title);
  // The fields hold the dialog's colour whether it shows them or not.
  const UINT red = GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE);
  const UINT green = GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE);
  const UINT blue = GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE);
  std::printf("%u %u %u\n", red, green, blue);
  std::fflush(stdout);
  if (argc < 6)
    return 0;
  SetDlgItemInt(dialog, COLOR_RED, UINT(std::atoi(argv[3])), FALSE);
  SetDlgItemInt(dialog, COLOR_GREEN, UINT(std::atoi(argv[4])), FALSE);
  SetDlgItemInt(dialog, COLOR_BLUE, UINT(std::atoi(argv[5])), FALSE);
  press(dialog, IDOK);
  return 0;
}

// What Explorer shows of a program: its version texts, read as Windows reads
// them, and the number of icons it holds.
int resources(const std::wstring& program)
{
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) {
    std::fprintf(stderr, "dialog_probe: no version resource (error %lu)\n", GetLastError());
    return 1;
  }
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data()))
    return 1;
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation))
    return 1;
  for (const wchar_t* name :
       {L"FileDescription", L"FileVersion", L"ProductName", L"OriginalFilename"}) {
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
             translation->codePage, name);
    wchar_t* value = nullptr;
    UINT valueLength = 0;
    const bool found =
        VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &valueLength) &&
        value != nullptr;
    std::printf("%s: %s\n", utf8(name).c_str(), found ? utf8(value).c_str() : "");
  }
  std::printf("icons: %u\n", ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0));
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 3) {
    std::fputs(
        "usage: dialog_probe box CAPTION [BUTTON] | press CAPTION ID | colour|cancel CAPTION "
        "[R G B] | resources PROGRAM\n",
        stderr);
    return 2;
  }
  const std::string command = argv[1];
  const std::wstring caption = wide(argv[2]);
  if (command == "box")
    return box(caption, argc > 3 ? argv[3] : "ok");
  if (command == "press" && argc > 3) {
    press(waitForDialog(caption), std::atoi(argv[3]));
    return 0;
  }
  if (command == "colour")
    return colour(caption, argc, argv);
  if (command == "resources")
    return resources(caption);
  if (command == "cancel") {
    press(waitForDialog(caption), IDCANCEL);
    return 0;
  }
  std::fprintf(stderr, "dialog_probe: unknown command %s\n", argv[1]);
  return 2;
}
