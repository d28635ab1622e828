// Writes the C++ source of the noise table (NoiseTable.h): the eight octaves
// the program builds first, from the generator's starting state, with their
// whole mipmap chains, made by the program's own noise code. The build runs
// it; the table is never kept in the source tree.
//
//   noise_table_tool OUTPUT.cpp
#include "clouds/NoiseOctaves.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The generator's state when the program starts: it is never seeded.
constexpr std::uint32_t kStartSeed = 0;
constexpr std::size_t kBytesPerLine = 48;

// Printable bytes as they are, the rest as three-digit octal escapes, which
// never run into a following digit.
std::string literalLine(const std::uint8_t* bytes, std::size_t count)
{
  std::string line = "    \"";
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
      line += char(byte);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", unsigned(byte));
      line += escape;
    }
  }
  return line + "\"\n";
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::cerr << "usage: noise_table_tool OUTPUT.cpp\n";
    return 2;
  }
  std::uint32_t seed = kStartSeed;
  std::vector<std::uint8_t> chains;
  chains.reserve(kOctaves * kNoiseChainBytes);
  for (int octave = 0; octave < kOctaves; ++octave) {
    const std::vector<std::uint8_t> chain = NoiseMipmapChain(GenerateNoiseOctave(seed, octave));
    chains.insert(chains.end(), chain.begin(), chain.end());
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made by the noise table tool while the program was built, from the\n"
         "// program's own noise code; not to be edited.\n"
         "#include \"clouds/NoiseTable.h\"\n\n"
         "namespace {\n\n"
         "// One more byte for the literal's closing zero, which is not read.\n"
         "const unsigned char kChains["
      << chains.size() + 1 << "] =\n";
  for (std::size_t at = 0; at < chains.size(); at += kBytesPerLine)
    out << literalLine(chains.data() + at, std::min(kBytesPerLine, chains.size() - at));
  out << "    ;\n\n"
         "} // namespace\n\n"
         "constinit const NoiseTable kFirstNoiseBuild = {\n"
         "    "
      << kStartSeed << "u, " << seed << "u,\n"
      << "    std::span<const std::uint8_t, kOctaves * kNoiseChainBytes>(kChains, " << chains.size()
      << ")};\n";
  out.close();
  if (!out) {
    std::cerr << "noise_table_tool: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
