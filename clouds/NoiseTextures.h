#pragma once
// The eight tiling value-noise octaves the clouds are made of, as textures.
// Their bytes come from NoiseOctaves.h; only UploadNoiseTexture and
// CreateNoiseTextures talk to OpenGL.
#include "clouds/NoiseOctaves.h"
#include "core/GLName.h"

#include <array>
#include <cstdint>
#include <span>

// Entry i is the octave whose lattice cells are 2 to the power i texels wide.
using NoiseTextureSet = std::array<GLTexture, kOctaves>;

// State of the one pseudo-random sequence: 0 at program start, never seeded,
// advanced only by the draws of CreateNoiseTextures, so every run builds the
// same textures and a second build continues where the first stopped.
extern std::uint32_t NoiseSeed;

// Replaces Texture (deleted first when not 0) by a new 2D texture of Width x
// Height RGBA texels from Data, linearly filtered between and within mipmap
// levels, repeating, with the whole mipmap chain. Leaves it bound.
void UploadNoiseTexture(GLTexture& Texture, const std::uint8_t* Data, int Width, int Height);

// The same from an octave's whole chain as NoiseMipmapChain gives it (one
// byte per texel, every level), each level handed over as it is: the
// texture then holds what UploadNoiseTexture makes of the chain's first level.
void UploadNoiseChain(GLTexture& Texture, std::span<const std::uint8_t> Chain);

// Builds the eight octaves from NoiseSeed into NoiseTextures.
void CreateNoiseTextures(NoiseTextureSet& NoiseTextures);
