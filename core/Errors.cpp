/*
 * Turns an error number into the message an exception carries. Each constructor has its message
 * function build the full text for std::runtime_error and keeps the number beside it. Those
 * functions settle their one special code themselves and ask SystemErrorText about the others.
 */
#include "core/Errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#endif

std::string SystemErrorText(int code)
{
#ifdef _WIN32
  // The system's own words, in the user's language, without the line end
  // FormatMessage puts after them.
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text;
  if (length > 0 && words != nullptr) {
    // The first call only measures. With an explicit length neither call counts or writes a
    // terminator, so text gets exactly the UTF-8 bytes.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, words, int(length), nullptr, 0, nullptr, nullptr);
    text.resize(std::size_t(bytes > 0 ? bytes : 0));
    WideCharToMultiByte(CP_UTF8, 0, words, int(length), text.data(), bytes, nullptr, nullptr);
  }
  if (words != nullptr)
    LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  if (text.empty())
    text = "Unknown error " + std::to_string(code);
  return text;
#else
  return std::strerror(code);
#endif
}

std::string OSErrorMessage(int code)
{
  if (code == 0)
    return "A call to an OS function failed";
  return "System Error.  Code: " + std::to_string(code) + ".\n" + SystemErrorText(code);
}

std::string InOutErrorMessage(int code)
{
  // Tested first because 100 is the program's own code here; SystemErrorText would describe the
  // system's error 100.
  if (code == EInOutError::kEndOfFile)
    return "Read beyond end of file";
  return "I/O error " + std::to_string(code) + ": " + SystemErrorText(code);
}

EOSError::EOSError(int code) : std::runtime_error(OSErrorMessage(code)), errorCode(code) {}

EInOutError::EInOutError(int code) : std::runtime_error(InOutErrorMessage(code)), errorCode(code) {}
