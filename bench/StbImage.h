#pragma once
// A PNG file as the image check's images: 8-bit RGB, top row first, read
// through stb's decoder (another than the one that wrote it).
#include "bench/BenchSupport.h"

#include <string>

RgbImage ReadPng(const std::string& fileName);
