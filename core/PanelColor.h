#pragma once
// A colour as the panels hold it: a Windows colour value laid out as
// 0x00BBGGRR, red in the lowest byte. Pure: no toolkit, no GL.
#include <array>
#include <cstdint>

struct PanelColor {
  std::uint32_t Value = 0;

  static constexpr PanelColor FromRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
  {
    return {std::uint32_t(red) | (std::uint32_t(green) << 8) | (std::uint32_t(blue) << 16)};
  }

  constexpr std::uint8_t Red() const { return std::uint8_t(Value & 0xFF); }
  constexpr std::uint8_t Green() const { return std::uint8_t((Value >> 8) & 0xFF); }
  constexpr std::uint8_t Blue() const { return std::uint8_t((Value >> 16) & 0xFF); }

  // The colour as OpenGL takes it: each byte over 255 as a 32-bit float, alpha 1.
  constexpr std::array<float, 4> ToGL() const
  {
    return {float(Red()) / 255.0f, float(Green()) / 255.0f, float(Blue()) / 255.0f, 1.0f};
  }

  friend constexpr bool operator==(PanelColor, PanelColor) = default;
};
