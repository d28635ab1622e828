#pragma once
// The image area as a PNG file, encoded by libpng, so that every host has it.
#include "frame/FrameImage.h"

#include <string>

// The top rows of the frame (the image above the panels), 8-bit RGB; the
// frame's alpha is left out. False when the file could not be written.
bool WriteScreenshot(const std::string& fileName, const FrameImage& frame, int rows);
