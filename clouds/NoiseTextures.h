#pragma once
// The eight tiling value-noise octaves the clouds are made of. Generating the
// bytes is pure; only UploadNoiseTexture and CreateNoiseTextures talk to
// OpenGL.
#include "core/GLName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int kOctaves = 8;
constexpr int kNoiseSize = 256; // texels along each side of every octave
constexpr std::size_t kNoiseBytes = std::size_t(kNoiseSize) * kNoiseSize * 4;

// Entry i is the octave whose lattice cells are 2 to the power i texels wide.
using NoiseTextureSet = std::array<GLTexture, kOctaves>;

// State of the one pseudo-random sequence: 0 at program start, never seeded,
// advanced only by the draws of CreateNoiseTextures, so every run builds the
// same textures and a second build continues where the first stopped.
extern std::uint32_t NoiseSeed;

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

// Replaces Texture (deleted first when not 0) by a new 2D texture of Width x
// Height RGBA texels from Data, linearly filtered between and within mipmap
// levels, repeating, with the whole mipmap chain. Leaves it bound.
void UploadNoiseTexture(GLTexture& Texture, const std::uint8_t* Data, int Width, int Height);

// Builds the eight octaves from NoiseSeed into NoiseTextures.
void CreateNoiseTextures(NoiseTextureSet& NoiseTextures);
