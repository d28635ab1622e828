#include "hosts/win32/Console.h"

#include "os/win32/Utf16.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace {

bool given(DWORD which)
{
  // Null means the process has no such stream; a stale handle that names no open file shows as
  // FILE_TYPE_UNKNOWN.
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void UseParentConsoleWhereNoOutputIsGiven()
{
  const bool output = given(STD_OUTPUT_HANDLE);
  const bool error = given(STD_ERROR_HANDLE);
  // Attached to the console it was started from, if any, even when both
  // streams are given: Ctrl-C and Ctrl-Break there reach only the programs
  // attached to it.
  if (!AttachConsole(ATTACH_PARENT_PROCESS))
    return;
  // A stream given stays as it was; only the missing ones go to the console.
  if (!output && std::freopen("CONOUT$", "w", stdout) == nullptr)
    return;
  if (!error)
    std::freopen("CONOUT$", "w", stderr);
}

std::vector<std::string> ProgramArguments()
{
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr)
    return {"nubivent"};
  for (int at = 0; at < count; ++at)
    arguments.push_back(Utf8(wide[at]));
  // The array and its strings are one block, so a single LocalFree releases them once the copies
  // are made.
  LocalFree(wide);
  return arguments;
}
