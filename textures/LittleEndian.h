#pragma once
// Little-endian header fields of the image formats. The callers check that
// the bytes are there before they read them.
#include <cstddef>
#include <cstdint>
#include <span>

inline std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
  return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t longAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
  return std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8) |
         (std::uint32_t(bytes[offset + 2]) << 16) | (std::uint32_t(bytes[offset + 3]) << 24);
}
