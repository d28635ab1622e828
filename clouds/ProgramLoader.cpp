#include <epoxy/gl.h>

#include "clouds/ProgramLoader.h"

#include "platform/Files.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <stdexcept>

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

// Owns a program id until it is handed out, so a program the driver rejected
// does not outlive the failure.
class ProgramName {
public:
  ProgramName() { glGenProgramsARB(1, &id); }
  ~ProgramName()
  {
    if (id != 0)
      glDeleteProgramsARB(1, &id);
  }
  ProgramName(const ProgramName&) = delete;
  ProgramName& operator=(const ProgramName&) = delete;

  GLuint Get() const { return id; }
  GLuint Release() { return std::exchange(id, 0u); }

private:
  GLuint id = 0;
};

std::string driverText(GLenum name)
{
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::vector<std::string> ReadTextLines(std::span<const std::uint8_t> Bytes)
{
  const auto end = std::find(Bytes.begin(), Bytes.end(), std::uint8_t(0));
  std::vector<std::string> lines;
  auto at = Bytes.begin();
  while (at != end) {
    const auto lineEnd = std::find_if(at, end, [](std::uint8_t byte) {
      return byte == kCarriageReturn || byte == kLineFeed;
    });
    lines.emplace_back(at, lineEnd);
    at = lineEnd;
    if (at != end && *at == kCarriageReturn)
      ++at;
    if (at != end && *at == kLineFeed)
      ++at;
  }
  return lines;
}

std::string JoinProgramLines(const std::vector<std::string>& Lines)
{
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::uint32_t LoadProgram(std::uint32_t Target, const std::string& FileName)
{
  const auto bytes = ReadFileBytes(FileName);
  if (!bytes)
    throw std::runtime_error("Cannot open file " + FileName);
  const std::string text = JoinProgramLines(ReadTextLines(*bytes));
  if (text.size() > std::size_t(std::numeric_limits<GLsizei>::max()))
    throw std::runtime_error(FileName + "->program text longer than the driver accepts");

  ProgramName program;
  glBindProgramARB(Target, program.Get());
  // An empty text goes in as length 0 with a valid pointer: the driver then
  // reads nothing, and never more than the text holds.
  glProgramStringARB(Target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
  const std::string error = driverText(GL_PROGRAM_ERROR_STRING_ARB);
  if (!error.empty())
    throw std::runtime_error(FileName + "->" + error);
  return program.Release();
}

void ReleaseProgram(std::uint32_t& Program)
{
  if (Program != 0)
    glDeleteProgramsARB(1, &Program);
  Program = 0;
}
