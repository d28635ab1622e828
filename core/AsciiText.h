#pragma once
// Upper case as OpenGL's extension names and file extensions are compared:
// only a to z change, so a byte above 127 is never taken for a letter,
// whatever the locale says.
#include <string>

inline std::string AsciiUpper(std::string text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return text;
}
