#include <epoxy/gl.h>

#include "clouds/CloudPass.h"

#include <cmath>
#include <initializer_list>

namespace {

// Nearest integer, ties to the even one, whatever rounding mode is set.
double roundHalfEven(double value)
{
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5)
    return below + 1;
  if (fraction == 0.5)
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
  return below;
}

struct ScrollRate {
  double rate;     // texture repeats per hundred seconds
  int axis;        // 0 moves along s, 1 along t
  bool wholeTurns; // adds 256 R(rate t): whole repeats, invisible in a tiling texture
};

// Rates fall by one half from unit to unit; units 2 and 5 run backwards.
constexpr std::array<ScrollRate, kVertexParams> kScrollRates{{
    {6.0, 0, false},
    {5.5, 1, true},
    {-5.0, 0, false},
    {4.5, 1, false},
    {4.0, 1, true},
    {-3.5, 1, false},
    {3.0, 1, false},
    {2.5, 1, true},
}};

} // namespace

CloudPassParameters ComputeCloudParameters(double CloudTime, float SkyScale1, float SkyScale2,
                                           PanelColor Col1, PanelColor Col2)
{
  CloudPassParameters parameters;
  const float t = float(CloudTime / 100);
  for (std::size_t u = 0; u < kScrollRates.size(); ++u) {
    const ScrollRate& scroll = kScrollRates[u];
    // The product and sum are exact in double; only the finished offset is
    // rounded to 32 bits.
    const double moved = scroll.rate * double(t);
    const double offset = scroll.wholeTurns ? moved + 256 * roundHalfEven(moved) : moved;
    parameters.Vertex[u][std::size_t(scroll.axis)] = float(offset);
  }
  parameters.Fragment[kScaleParam] = {SkyScale1, float(double(SkyScale1) + double(SkyScale2)), 0.0f,
                                      0.0f};
  parameters.Fragment[kColour1Param] = Col1.ToGL();
  parameters.Fragment[kColour2Param] = Col2.ToGL();
  return parameters;
}

void BeginCloudPass(const CloudPassParameters& Parameters, const GLProgram& VertexProgram,
                    const GLProgram& FragmentProgram, const NoiseTextureSet& NoiseTextures)
{
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);

  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, VertexProgram.Get());
  glEnable(GL_VERTEX_PROGRAM_ARB);
  for (std::uint32_t slot = 0; slot < std::uint32_t(kVertexParams); ++slot) {
    const auto& v = Parameters.Vertex[slot];
    glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, slot, v[0], v[1], v[2], v[3]);
  }

  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, FragmentProgram.Get());
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  for (std::uint32_t slot : {kScaleParam, kColour1Param, kColour2Param}) {
    const auto& f = Parameters.Fragment[slot];
    glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, slot, f[0], f[1], f[2], f[3]);
  }

  // Coarsest octave on unit 0, raw noise on unit 7.
  for (int unit = 0; unit < kOctaves; ++unit) {
    glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    glBindTexture(GL_TEXTURE_2D, NoiseTextures[std::size_t(kOctaves - 1 - unit)].Get());
    glEnable(GL_TEXTURE_2D);
  }
  // The model's texture coordinates must reach set 0.
  glClientActiveTexture(GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE0);
}

void EndCloudPass()
{
  for (int unit = 0; unit < kOctaves; ++unit) {
    glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    glDisable(GL_TEXTURE_2D);
  }
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  glDisable(GL_BLEND);
}
