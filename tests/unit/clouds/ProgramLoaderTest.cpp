/*
 * Checks that ProgramText turns the raw bytes of a program file into text whose lines all end in
 * CRLF, whichever line ends the file used. The text stops at the first zero byte, and an
 * unfinished last line still gets its line end.
 */
#include "clouds/ProgramLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies by range, so zero bytes inside the string reach ProgramText.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(ProgramText, LinesEndAtCrLfOrCrlfAndRejoinWithCrlf)
{
  const std::string longLine(100000, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  };
  // Strings holding a zero byte need their explicit length, since construction from a bare literal
  // would stop there. In "\n\r\n\r\r" the ends are LF, CRLF, CR and CR, hence four empty lines.
  const Case cases[] = {
      {"line feeds", "!!ARBvp1.0\nEND\n", "!!ARBvp1.0\r\nEND\r\n"},
      {"carriage returns", "a\rb\r", "a\r\nb\r\n"},
      {"CRLF", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"LF then CR ends two lines", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"mixed", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
      {"empty lines are kept", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"no final line end", "a\nEND", "a\r\nEND\r\n"},
      {"only a line end", "\n", "\r\n"},
      {"only line ends, each of them a line", "\n\r\n\r\r", "\r\n\r\n\r\n\r\n"},
      {"zero byte ends the text", std::string("a\nb\0c\n", 6), "a\r\nb\r\n"},
      {"zero byte right after a CR", std::string("a\r\0\nb", 5), "a\r\n"},
      {"zero byte first", std::string("\0a\n", 3), ""},
      {"empty file", "", ""},
      {"very long line", longLine + "\n", longLine + "\r\n"},
      {"very long last line", "a\n" + longLine, "a\r\n" + longLine + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgramText(bytesOf(c.file)), c.text);
  }
}
