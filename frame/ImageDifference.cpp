/*
 * Counts the pixels of a drawn frame that differ too much from a reference, then judges their
 * share against a tolerance. CompareWithReference does the counting, and Within reads only its
 * result.
 */
#include "frame/ImageDifference.h"

#include <algorithm>
#include <cstdlib>

ImageDifference CompareWithReference(const FrameImage& drawn, const FrameImage& reference,
                                     int alikeLevels)
{
  ImageDifference difference;
  const auto holds = [](const FrameImage& image) {
    return image.Width > 0 && image.Height > 0 &&
           image.Rgba.size() >= std::size_t(image.Width) * std::size_t(image.Height) * 4;
  };
  // The drawn frame may be taller. With equal widths and the top row first, one index finds the
  // same pixel in both.
  if (!holds(drawn) || !holds(reference) || drawn.Width != reference.Width ||
      drawn.Height < reference.Height) {
    difference.SameSize = false;
    return difference;
  }
  difference.Pixels = std::size_t(reference.Width) * std::size_t(reference.Height);
  for (std::size_t pixel = 0; pixel < difference.Pixels; ++pixel) {
    int largest = 0;
    for (std::size_t channel = 0; channel < 3; ++channel)
      largest = std::max(largest, std::abs(int(drawn.Rgba[pixel * 4 + channel]) -
                                           int(reference.Rgba[pixel * 4 + channel])));
    if (largest > alikeLevels)
      ++difference.Off;
    difference.Largest = std::max(difference.Largest, largest);
  }
  return difference;
}

bool Within(const ImageDifference& difference, const DriverTolerance& tolerance)
{
  // SameSize is tested because images that could not be compared have a ShareOff of 0.
  return difference.SameSize && difference.ShareOff() <= tolerance.ShareOff;
}
