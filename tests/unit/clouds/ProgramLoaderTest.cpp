#include "clouds/ProgramLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    std::vector<std::string> lines;
    std::string joined;
  };
  const Case cases[] = {
      {"line feeds", "!!ARBvp1.0\nEND\n", {"!!ARBvp1.0", "END"}, "!!ARBvp1.0\r\nEND\r\n"},
      {"carriage returns", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
      {"CRLF", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
      {"LF then CR ends two lines", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
      {"empty lines are kept", "a\n\nb\n", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"no final line end", "a\nEND", {"a", "END"}, "a\r\nEND\r\n"},
      {"only a line end", "\n", {""}, "\r\n"},
      {"zero byte ends the text", std::string("a\nb\0c\n", 6), {"a", "b"}, "a\r\nb\r\n"},
      {"zero byte first", std::string("\0a\n", 3), {}, ""},
      {"empty file", "", {}, ""},
      {"very long line", longLine + "\n", {longLine}, longLine + "\r\n"},
      {"very long last line", "a\n" + longLine, {"a", longLine}, "a\r\n" + longLine + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> file = bytesOf(c.file);
    const std::vector<std::string> lines = ReadTextLines(file);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(JoinProgramLines(lines), c.joined);
  }
}
