#pragma once
// The noise of the program's first build, from the generator's starting
// state: the eight octaves' whole mipmap chains, made while the program is
// built by the noise table tool (NoiseTableTool.cpp) with the code of
// NoiseOctaves.cpp, so that start-up only hands them to the driver.
#include "clouds/NoiseOctaves.h"

#include <cstdint>
#include <span>

struct NoiseTable {
  std::uint32_t StartSeed; // the generator's state the octaves are drawn from
  std::uint32_t EndSeed;   // its state once all eight have taken their draws
  // Octave i's chain (NoiseMipmapChain) at i x kNoiseChainBytes.
  std::span<const std::uint8_t, kOctaves * kNoiseChainBytes> Chains;
};

extern const NoiseTable kFirstNoiseBuild;
