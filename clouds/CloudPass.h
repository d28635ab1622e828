#pragma once
// The per-frame cloud pass. The values the two programs receive are computed
// by a pure function; BeginCloudPass and EndCloudPass only hand them and the
// noise octaves to the driver, around the draw of the chosen model.
#include "clouds/NoiseTextures.h"
#include "core/PanelColor.h"

#include <array>
#include <cstdint>

// Local parameter slots of the fragment program.
constexpr std::uint32_t kScaleParam = 0;   // (SkyScale1, SkyScale1 + SkyScale2, 0, 0)
constexpr std::uint32_t kColour1Param = 1; // (red, green, blue, 1) of Col1Panel
constexpr std::uint32_t kColour2Param = 2; // (red, green, blue, 1) of Col2Panel
constexpr int kFragmentParams = 3;
// The vertex program has one scroll offset per texture unit, slot u for unit u.
constexpr int kVertexParams = kOctaves;

struct CloudPassParameters {
  std::array<std::array<float, 4>, kVertexParams> Vertex{};
  std::array<std::array<float, 4>, kFragmentParams> Fragment{};
};

// CloudTime in seconds, already advanced by the frame time; Col1 and Col2 are
// the colours of the two cloud panels. Each vertex parameter is its octave's
// scroll in texture repeats, as a fraction of one repeat in [0, 1): where
// the octave has come at its rate since time 0, less the whole repeats,
// which a repeating texture does not show.
CloudPassParameters ComputeCloudParameters(double CloudTime, float SkyScale1, float SkyScale2,
                                           PanelColor Col1, PanelColor Col2);

// Blending on (source alpha, one minus source alpha), both programs bound and
// enabled with their parameters, octave 7 - u bound and enabled on texture unit
// u, and unit 0 left active on both the server and the client side for the
// model's vertex data.
void BeginCloudPass(const CloudPassParameters& Parameters, const GLProgram& VertexProgram,
                    const GLProgram& FragmentProgram, const NoiseTextureSet& NoiseTextures);

// Texturing off on all eight units, then both programs and blending off. The
// programs and textures stay bound; unit 7 is left active and unit 0 client-active.
void EndCloudPass();
