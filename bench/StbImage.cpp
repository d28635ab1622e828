/*
 * Copies stb's decoded buffer into an RgbImage, or throws with stb's reason.
 */
#include "bench/StbImage.h"

#include <stb_image.h>

#include <memory>
#include <stdexcept>

RgbImage ReadPng(const std::string& fileName)
{
  int width = 0, height = 0, channels = 0;
  // The 3 forces RGB output, whatever count the file puts in channels.
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load(fileName.c_str(), &width, &height, &channels, 3), stbi_image_free);
  if (!pixels)
    throw std::runtime_error("cannot read " + fileName + " as PNG: " + stbi_failure_reason());
  RgbImage image;
  image.Width = width;
  image.Height = height;
  // Widened before multiplying, so the product cannot overflow int.
  image.Rgb.assign(pixels.get(), pixels.get() + std::size_t(width) * std::size_t(height) * 3);
  return image;
}
