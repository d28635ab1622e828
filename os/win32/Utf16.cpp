/*
 * Converts text between UTF-8 and UTF-16 with two Windows calls each way: the first only measures
 * the result, the second fills a string of exactly that length.
 */
#include "os/win32/Utf16.h"

#include <windows.h>

std::wstring Utf16(const std::string& utf8)
{
  if (utf8.empty())
    return {};
  // The byte count is passed instead of -1, so no terminating null is counted into the length.
  // Invalid UTF-8 makes this call return 0.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (length <= 0)
    return {};
  std::wstring wide(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(),
                      length);
  return wide;
}

std::string Utf8(const std::wstring& utf16)
{
  if (utf16.empty())
    return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0,
                                         nullptr, nullptr);
  if (length <= 0)
    return {};
  std::string text(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}
