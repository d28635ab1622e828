#pragma once
// The program's texts are UTF-8; Windows' wide functions take UTF-16. Every
// name that reaches a W function goes through here, so that any folder name
// works, whatever the system's ANSI code page.
#include <string>

// Empty where the bytes are no valid UTF-8, which no W call can then take.
std::wstring Utf16(const std::string& utf8);
// Unpaired surrogates (which NTFS names may hold) become U+FFFD.
std::string Utf8(const std::wstring& utf16);
