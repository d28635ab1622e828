#pragma once
// The bytes of the eight tiling value-noise octaves and of their mipmap
// levels: pure, with no OpenGL, so that the build's table tool and the tests
// use the very code the program does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int kOctaves = 8;
constexpr int kNoiseSize = 256; // texels along each side of every octave
constexpr std::size_t kNoiseBytes = std::size_t(kNoiseSize) * kNoiseSize * 4;
// 256 x 256 down to 1 x 1.
constexpr int kNoiseLevels = 9;

// Advances Seed (x 134775813 + 1, modulo 2^32) and returns the upper 32 bits of
// the 64-bit product of the new state and Range: a value in 0 to Range - 1.
std::uint32_t NoiseRandom(std::uint32_t& Seed, std::uint32_t Range);

// Turns a buffer whose red bytes on the lattice (multiples of CellSize) hold
// random values into smoothly interpolated noise that tiles, written to all
// four channels. Buffer must hold kNoiseBytes (256 x 256 RGBA texels, row 0
// first) and CellSize must be a power of two from 1 to 128; anything else
// raises std::invalid_argument and leaves Buffer untouched.
void SmoothOctave(std::span<std::uint8_t> Buffer, int CellSize);

// Fills Buffer (kNoiseBytes) with octave Octave (0 to 7, cells 2 to the power
// Octave texels wide): one draw per texel in row-major order, then the
// smoothing.
void FillNoiseOctave(std::uint32_t& Seed, std::span<std::uint8_t> Buffer, int Octave);

// The same into a new buffer.
std::vector<std::uint8_t> GenerateNoiseOctave(std::uint32_t& Seed, int Octave);

// The next mipmap level of a square RGBA image Size texels wide (a power of
// two, 2 or more), as GLU's mipmap builder makes it from unsigned bytes: each
// byte the mean of the 2 x 2 bytes above it, rounded half up. Anything else
// raises std::invalid_argument.
std::vector<std::uint8_t> HalveNoiseLevel(std::span<const std::uint8_t> Level, int Size);

// Texels of level Level of an octave, and where that level begins in a chain
// of one byte per texel with the levels one after the other, largest first.
constexpr std::size_t NoiseLevelTexels(int Level)
{
  return std::size_t(kNoiseSize >> Level) * std::size_t(kNoiseSize >> Level);
}
constexpr std::size_t NoiseLevelOffset(int Level)
{
  std::size_t offset = 0;
  for (int above = 0; above < Level; ++above)
    offset += NoiseLevelTexels(above);
  return offset;
}
// One octave's whole chain at one byte per texel.
constexpr std::size_t kNoiseChainBytes = NoiseLevelOffset(kNoiseLevels);

// An octave's whole mipmap chain, one byte per texel: every texel of the
// octave and of its levels holds one value in all four channels, so the red
// byte stands for the texel. Octave is an RGBA octave as FillNoiseOctave
// makes it.
std::vector<std::uint8_t> NoiseMipmapChain(std::span<const std::uint8_t> Octave);
