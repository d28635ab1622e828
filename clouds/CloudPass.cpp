#include <epoxy/gl.h>

#include "clouds/CloudPass.h"

#include <cmath>
#include <initializer_list>

namespace {

struct ScrollRate {
  int halfRepeats; // the octave's rate: half repeats per hundred seconds
  int axis;        // 0 moves along s, 1 along t
};

// Rates fall by one half from unit to unit (6, 5.5, 5 ... 2.5 repeats per
// hundred seconds); units 2 and 5 run backwards.
constexpr std::array<ScrollRate, kVertexParams> kScrollRates{{
    {12, 0},
    {11, 1},
    {-10, 0},
    {9, 1},
    {8, 1},
    {-7, 1},
    {6, 1},
    {5, 1},
}};

// Every rate is a whole number of half repeats per hundred seconds, so every
// octave has moved a whole number of repeats after each 200 s.
constexpr double kWholeRepeatsSeconds = 200;

// One octave's scroll at CloudTime seconds, in repeats.
float scrollOffset(double CloudTime, int halfRepeatsPerHundredSeconds)
{
  // A repeating texture does not show whole repeats, so they are dropped
  // while the time is still 64-bit: the remainder of a division is exact,
  // and what is left is at most a few repeats, whose fraction keeps the 32-bit
  // float's full precision however long the clouds have run. Rounded from a
  // time as large as a week, or with whole repeats kept in, the offset would
  // move in jumps after an hour and stand still after a week.
  const double within = std::fmod(CloudTime, kWholeRepeatsSeconds);
  const double moved = halfRepeatsPerHundredSeconds * within / kWholeRepeatsSeconds;
  const float offset = float(moved - std::floor(moved));
  // A fraction just below 1 can round up to it, which is the same place.
  return offset < 1.0f ? offset : 0.0f;
}

} // namespace

CloudPassParameters ComputeCloudParameters(double CloudTime, float SkyScale1, float SkyScale2,
                                           PanelColor Col1, PanelColor Col2)
{
  CloudPassParameters parameters;
  for (std::size_t u = 0; u < kScrollRates.size(); ++u) {
    const ScrollRate& scroll = kScrollRates[u];
    parameters.Vertex[u][std::size_t(scroll.axis)] = scrollOffset(CloudTime, scroll.halfRepeats);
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
