#pragma once
// A frame read back from the drawable: RGBA pixels, 8 bits a channel, top row
// first, as a screenshot or a test wants them.
#include <cstdint>
#include <vector>

struct FrameImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba; // Width * Height * 4 bytes

  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The width x height pixels from the bottom-left corner of what the current
// context draws into; OpenGL's first row is the bottom one, the image's the
// top one.
FrameImage ReadFrame(int width, int height);
