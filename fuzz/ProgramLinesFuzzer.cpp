// The program text of arbitrary file bytes must equal the bytes up to their
// first zero byte with every line end (CR, LF or CR LF) written as CR LF and
// one added after an unended last line.
#include "clouds/ProgramLoader.h"
#include "fuzz/FuzzCheck.h"

#include <span>
#include <string>

namespace {

std::string withCrLfEnds(std::span<const std::uint8_t> bytes)
{
  std::string text;
  bool ended = true;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) {
    const char c = char(bytes[i]);
    ended = c == '\r' || c == '\n';
    if (!ended) {
      text += c;
      continue;
    }
    text += "\r\n";
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      ++i;
  }
  if (!ended)
    text += "\r\n";
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::span<const std::uint8_t> bytes(data, size);
  FUZZ_REQUIRE(ProgramText(bytes) == withCrLfEnds(bytes));
  return 0;
}
