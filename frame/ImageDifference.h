#pragma once
// How far a drawn frame lies from a reference image of it, and whether that
// is as near as drivers that draw the clouds right come to each other. Plain
// pixels in, plain numbers out.
#include "frame/FrameImage.h"

#include <cstddef>

// What a frame drawn right may differ by: a pixel whose red, green and blue
// are each within AlikeLevels of the reference's is alike, and no more than
// ShareOff of the pixels may be off (the edges of the text's glyphs, where
// a driver keeps a pixel that another cuts away).
struct DriverTolerance {
  int AlikeLevels = 0;
  double ShareOff = 0;
};

struct ImageDifference {
  bool SameSize = true;   // the frame's top rows have the reference's size
  std::size_t Pixels = 0; // compared
  std::size_t Off = 0;    // beyond the levels that count as alike
  int Largest = 0;        // the largest difference of one channel, in levels of 255

  double ShareOff() const { return Pixels == 0 ? 0.0 : double(Off) / double(Pixels); }
};

// The top rows of drawn, as many as the reference has, against the
// reference; alpha is not compared (the image area is opaque).
ImageDifference CompareWithReference(const FrameImage& drawn, const FrameImage& reference,
                                     int alikeLevels);

bool Within(const ImageDifference& difference, const DriverTolerance& tolerance);
