#pragma once
// The bytes of a decoded picture. Unlike a std::vector, making one of a given
// size leaves the bytes as they are: every decoder writes each byte itself,
// and zero-filling a megapixel picture beforehand was a quarter of a BMP
// decode and a twentieth of a JPEG one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

class PixelBuffer {
public:
  using value_type = std::uint8_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  PixelBuffer() = default;
  // The bytes are unspecified until the caller writes them.
  explicit PixelBuffer(std::size_t size)
      : bytes(size == 0 ? nullptr : std::make_unique_for_overwrite<std::uint8_t[]>(size)),
        count(size)
  {
  }

  PixelBuffer(PixelBuffer&& other) noexcept
      : bytes(std::move(other.bytes)),
        count(std::exchange(other.count, 0))
  {
  }
  PixelBuffer& operator=(PixelBuffer&& other) noexcept
  {
    bytes = std::move(other.bytes);
    count = std::exchange(other.count, 0);
    return *this;
  }

  std::uint8_t* data() noexcept { return bytes.get(); }
  const std::uint8_t* data() const noexcept { return bytes.get(); }
  std::size_t size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  std::uint8_t& operator[](std::size_t i) noexcept { return bytes[i]; }
  const std::uint8_t& operator[](std::size_t i) const noexcept { return bytes[i]; }
  std::uint8_t* begin() noexcept { return data(); }
  std::uint8_t* end() noexcept { return data() + count; }
  const std::uint8_t* begin() const noexcept { return data(); }
  const std::uint8_t* end() const noexcept { return data() + count; }

  friend bool operator==(const PixelBuffer& a, std::span<const std::uint8_t> b) noexcept
  {
    return std::ranges::equal(a, b);
  }

private:
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t count = 0;
};
