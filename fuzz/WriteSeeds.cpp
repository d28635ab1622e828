// Writes the seed corpora into <folder>/<target>/<name>: small valid files of
// every kind the readers accept, from the tests' own fixture builders, plus a
// few near misses, so that fuzzing starts from both sides of each check.
#include "tests/fixtures/ImageFixtures.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// One file to write: target becomes its folder and name its file name. Both point at string
// literals, so a copied Seed stays valid.
struct Seed {
  const char* target;
  const char* name;
  Bytes bytes;
};

// Takes the characters without a terminating zero. A literal passed here ends at its first zero
// byte, so a seed that contains one is spelled out as Bytes instead.
Bytes text(const std::string& s)
{
  return Bytes(s.begin(), s.end());
}

std::vector<Seed> seeds()
{
  const Rgba red{250, 10, 20, 128};
  const Rgba teal{5, 140, 160, 255};
  const std::vector<Rgba> row = Pattern(3, 1);
  // The negative height marks rows stored top first; the file still has two rows, each 9 bytes of
  // pixels padded to 12.
  BmpHeader topDown;
  topDown.width = 3;
  topDown.height = -2;
  // Two colours of four bytes each: the palette passed with this header has to be 8 bytes long, or
  // the pixels would not start where the header says.
  BmpHeader withPalette;
  withPalette.width = 4;
  withPalette.height = 1;
  withPalette.coloursUsed = 2;
  // One byte per pixel for the 6x4 picture, rising from 0 to 230, so no value wraps.
  Bytes grey(6 * 4);
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = std::uint8_t(i * 10);
  // Packet lengths matter here. In rle-rgb-3x3 they add up to 4 + 3 + 2 = 9 pixels, and the first
  // run crosses the end of a three-pixel row. In rle-rgba-run-past-end one run of 128 meets an
  // image of 4 pixels.
  return {
      {"fuzz_tga", "rgb-2x2", TgaImage(2, 2, 24, Pattern(2, 2))},
      {"fuzz_tga", "rgba-3x2", TgaImage(3, 2, 32, Pattern(3, 2))},
      {"fuzz_tga", "rgb-with-id",
       TgaFile(TgaHeaderOf(2, 1, 24, 2), TgaPixels(Pattern(2, 1), 24), Bytes(5, 0x55))},
      {"fuzz_tga", "rle-rgb-3x3",
       TgaFile(TgaHeaderOf(3, 3, 24, 10),
               joined({TgaRun(4, red, 24), TgaLiteral(row, 24), TgaRun(2, teal, 24)}))},
      {"fuzz_tga", "rle-rgba-run-past-end",
       TgaFile(TgaHeaderOf(2, 2, 32, 10), TgaRun(128, teal, 32))},
      {"fuzz_tga", "grey-refused", TgaFile(TgaHeaderOf(1, 1, 8, 3), Bytes{0x80})},
      {"fuzz_bmp", "rgb-4x2", BmpImage(4, 2, Pattern(4, 2))},
      {"fuzz_bmp", "padded-rows-top-down", BmpFile(topDown, {}, BmpRows(3, Pattern(3, 2)))},
      {"fuzz_bmp", "palette-of-two",
       BmpFile(withPalette, Bytes(8, 0x11), BmpRows(4, Pattern(4, 1)))},
      {"fuzz_jpeg", "colour-8x8", JpegFile(8, 8, JpegKind::Colour, TwoBands(8, 8, red, teal))},
      {"fuzz_jpeg", "grey-6x4", JpegFile(6, 4, JpegKind::Grey, grey)},
      {"fuzz_jpeg", "progressive-16x8",
       JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, teal, red), {.progressive = true})},
      {"fuzz_extensions", "mesa-like",
       text("GL_ARB_multitexture GL_ARB_vertex_program GL_ARB_fragment_program GL_EXT_texture3D ")},
      {"fuzz_extensions", "blanks-and-tabs", text("  GL_A\tGL_B  gl_arb_fragment_Program\n")},
      {"fuzz_program_lines", "vertex-crlf",
       text("!!ARBvp1.0\r\nPARAM mvp[4] = { state.matrix.mvp };\r\nDP4 result.position.x, mvp[0], "
            "vertex.position;\r\nEND\r\n")},
      {"fuzz_program_lines", "mixed-ends-and-zero",
       Bytes{'a', '\n', 'b', '\r', 'c', '\r', '\n', '\n', '\r', 'd', 0, 'e', '\n'}},
  };
}

} // namespace

// Returns 2 for a wrong argument count and 1 at the first file that fails, leaving those already
// written in place.
int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <folder>\n";
    return 2;
  }
  for (const Seed& seed : seeds()) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
    // A folder that already exists is no error, so targets can share one and the program can be
    // run again over its own output.
    std::filesystem::create_directories(folder);
    // Binary mode keeps the CR and LF bytes of the program seeds as they are on platforms that
    // translate line ends.
    std::ofstream file(folder / seed.name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(seed.bytes.data()),
               std::streamsize(seed.bytes.size()));
    // A failed open also shows up here, since writing to such a stream leaves it in the failed
    // state.
    if (!file) {
      std::cerr << "cannot write " << (folder / seed.name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
