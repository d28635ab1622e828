#pragma once
// The image area as a PNG file, encoded by stb's image writer (header-only,
// so every host has it, the Windows build too).
#include "frame/FrameImage.h"

#include <string>

// The top rows of the frame (the image above the panels), 8-bit RGB; the
// frame's alpha is left out. False when the file could not be written; no
// half-written file is left behind.
bool WriteScreenshot(const std::string& fileName, const FrameImage& frame, int rows);
