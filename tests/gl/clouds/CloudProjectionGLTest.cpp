// Where the clouds lie and how large they are, pinned apart from the program
// files: the real vertex program runs over chosen positions with a fragment
// program of the test's own that writes out a unit's texture coordinates as
// colour, into a float framebuffer, and every coordinate is compared with the
// projection that docs/clouds.md writes down, computed here from its numbers.
#include "tests/gl/GLContext.h"
#include "tests/gl/clouds/CloudsFiles.h"

#include "clouds/CloudPass.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The numbers of docs/clouds.md.
constexpr double kPoleDistance = 5; // the plane is seen from (0, -5, 0)
constexpr double kLeastDivisor = 1;
struct UnitLayout {
  double scale;                 // texture repeats a unit of the sky plane
  double degrees;               // the turn, from x towards z
  std::array<double, 2> offset; // at CloudTime 100, less whole repeats
};
// At t = 1 the units have moved 6, 5.5, -5, 4.5, 4, -3.5, 3 and 2.5 repeats.
constexpr std::array<UnitLayout, 8> kUnits{{
    {1.80, 145, {0, 0}},
    {2.05, -105, {0, 0.5}},
    {2.25, 20, {0, 0}},
    {2.00, -85, {0, 0.5}},
    {2.15, -115, {0, 0}},
    {2.30, 105, {0, 0.5}},
    {1.95, -95, {0, 0}},
    {2.10, -65, {0, 0.5}},
}};
constexpr double kCloudTime = 100;

struct Position {
  const char* name;
  double x, y, z;
};
// Over the dome, the quad, the torus's range of heights, and below the height
// where the divisor stops at its least.
constexpr Position kPositions[] = {
    {"top of the dome", 0, 5, 0},
    {"rim of the dome, +x", 5, 0, 0},
    {"rim of the dome, -z", 0, 0, -5},
    {"on the dome", 3, 4, 0},
    {"on the dome, off the axes", -2.4, 3, 3.2},
    {"on the dome, low", 4, 1, -2.8284},
    {"on the quad", 2, 0, -3},
    {"on the quad, a corner", -5, 0, 5},
    {"top of the torus", 1.5, 1.5, 2},
    {"bottom of the torus", -3, -1.5, -1},
    {"where the divisor reaches its least", 2, -4, 1},
    {"below that", 2, -4.5, 1},
    {"below the pole", -1, -7, 2},
};
constexpr int kPoints = int(std::size(kPositions));

class CloudProjectionGL : public GLTest {
protected:
  int Width() const override { return kPoints; }
  int Height() const override { return 1; }

  void SetUp() override
  {
    GLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    RequireAssemblyPrograms();
    if (IsSkipped())
      return;
    RequireExtension("GL_ARB_color_buffer_float");
    if (IsSkipped())
      return;
    vertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, (ShaderFolder() / "vp.txt").string());
    fragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, (ShaderFolder() / "fp.txt").string());

    // Float colour, unclamped, so the coordinates come back as they are.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, kPoints, 1);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
    glClampColorARB(GL_CLAMP_READ_COLOR_ARB, GL_FALSE);
    glViewport(0, 0, kPoints, 1);
  }

  void TearDown() override
  {
    if (context && context->Valid()) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteRenderbuffers(1, &colour);
      glDeleteFramebuffers(1, &framebuffer);
      coordinateProgram.Reset();
      fragmentProgram.Reset();
      vertexProgram.Reset();
      for (GLTexture& texture : textures)
        texture.Reset();
    }
    GLTest::TearDown();
  }

  // Unit u's texture coordinates at every position, one pixel each, left to
  // right: the pass's own set-up with its parameters, the real vertex program,
  // and in place of the clouds a fragment program that writes them out.
  std::vector<float> coordinates(int unit)
  {
    const std::string text =
        "!!ARBfp1.0\nMOV result.color, fragment.texcoord[" + std::to_string(unit) + "];\nEND\n";
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    coordinateProgram.Reset(name);
    glClearColor(-1, -1, -1, -1);
    glClear(GL_COLOR_BUFFER_BIT);
    BeginCloudPass(ComputeCloudParameters(kCloudTime, 2.1f, -2.96f, {}, {}), vertexProgram,
                   fragmentProgram, textures);
    glDisable(GL_BLEND);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()),
                       text.data());
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    EXPECT_TRUE(error == nullptr || *error == 0) << reinterpret_cast<const char*>(error);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    for (int point = 0; point < kPoints; ++point) {
      // Whatever the position, this matrix puts the vertex at the middle of
      // its own pixel; the sky plane is computed from the position itself.
      const float centre = (2.0f * float(point) + 1.0f) / float(kPoints) - 1.0f;
      const GLfloat toPixel[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, centre, 0, 0, 1};
      glLoadMatrixf(toPixel);
      const Position& at = kPositions[point];
      glBegin(GL_POINTS);
      glVertex3d(at.x, at.y, at.z);
      glEnd();
    }
    EndCloudPass();
    std::vector<float> pixels(std::size_t(kPoints) * 4);
    glReadPixels(0, 0, kPoints, 1, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
  }

  GLProgram vertexProgram, fragmentProgram, coordinateProgram;
  NoiseTextureSet textures;
  GLuint framebuffer = 0, colour = 0;
};

} // namespace

TEST_F(CloudProjectionGL, EachUnitSeesTheSkyPlaneTurnedScaledAndScrolled)
{
  for (int unit = 0; unit < 8; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const UnitLayout& layout = kUnits[std::size_t(unit)];
    const double turn = layout.degrees * std::numbers::pi / 180;
    const std::vector<float> found = coordinates(unit);
    for (int point = 0; point < kPoints; ++point) {
      const Position& at = kPositions[point];
      SCOPED_TRACE(at.name);
      const double divisor = std::max(at.y + kPoleDistance, kLeastDivisor);
      const double px = at.x / divisor, pz = at.z / divisor;
      const double expected[4] = {
          layout.scale * (px * std::cos(turn) - pz * std::sin(turn)) + layout.offset[0],
          layout.scale * (px * std::sin(turn) + pz * std::cos(turn)) + layout.offset[1], 0, 1};
      // The program's turns are written to four decimals.
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(found[std::size_t(point * 4 + c)], expected[c], 2e-3) << "component "
                                                                          << "strq"[c];
    }
  }
}
