#include <epoxy/gl.h>

#include "clouds/ProgramLoader.h"

#include "core/DriverText.h"
#include "os/Files.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

} // namespace

std::string ProgramText(std::span<const std::uint8_t> Bytes)
{
  const auto end = std::find(Bytes.begin(), Bytes.end(), std::uint8_t(0));
  const auto isLineEnd = [](std::uint8_t byte) {
    return byte == kCarriageReturn || byte == kLineFeed;
  };
  // Each line is handed to visit with its first byte and its end; the line
  // end after it is passed over.
  const auto eachLine = [&](auto visit) {
    auto at = Bytes.begin();
    while (at != end) {
      const auto lineEnd = std::find_if(at, end, isLineEnd);
      visit(at, lineEnd);
      at = lineEnd;
      if (at != end && *at == kCarriageReturn)
        ++at;
      if (at != end && *at == kLineFeed)
        ++at;
    }
  };
  // Sized once, so a text of many short lines is not copied as it grows.
  std::size_t length = 0;
  eachLine([&](auto from, auto to) { length += std::size_t(to - from) + 2; });
  std::string text;
  text.reserve(length);
  eachLine([&](auto from, auto to) {
    text.append(from, to);
    text += "\r\n";
  });
  return text;
}

GLProgram LoadProgram(std::uint32_t Target, const std::string& FileName)
{
  const RegularFile file(FileName);
  // One byte past the limit tells a text that is too long from one that just
  // fits; nothing beyond it is read.
  std::vector<std::uint8_t> bytes;
  if (!file.IsOpen() || file.ReadUpTo(kLongestProgramText + 1, bytes) != 0)
    throw std::runtime_error("Cannot open file " + FileName);
  if (std::find(bytes.begin(), bytes.end(), std::uint8_t(0)) - bytes.begin() >
      std::ptrdiff_t(kLongestProgramText))
    throw std::runtime_error(FileName + "->program text longer than 16 MiB");
  const std::string text = ProgramText(bytes);
  bytes = {};

  // Owned from here, so a program the driver refuses does not outlive the
  // failure.
  GLuint name = 0;
  glGenProgramsARB(1, &name);
  GLProgram program(name);
  glBindProgramARB(Target, program.Get());
  // An empty text goes in as length 0 with a valid pointer: the driver then
  // reads nothing, and never more than the text holds. Twice the longest file
  // still fits a GLsizei.
  glProgramStringARB(Target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
  const std::string error = DriverText(GL_PROGRAM_ERROR_STRING_ARB);
  if (!error.empty())
    throw std::runtime_error(FileName + "->" + error);
  return program;
}
