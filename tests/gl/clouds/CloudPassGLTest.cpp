#include "tests/gl/GLContext.h"
#include "tests/gl/clouds/CloudsFiles.h"

#include "clouds/CloudPass.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "geometry/SkyboxUnit.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr std::array<int, 3> kBackground = {102, 128, 174};
constexpr std::uint32_t kColour1Start = 0xE2E2E2; // 226, 226, 226
constexpr std::uint32_t kColour2Start = 0xE1FFFF; // 255, 255, 225
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr float kScale1Start = 2.1f;
constexpr float kScale2Start = -2.96f;
constexpr double kCloudTime = 100;

class CloudPassGL : public GLTest {
protected:
  int Width() const override { return 96; }
  int Height() const override { return 96; }

  void SetUp() override
  {
    GLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    CreateNoiseTextures(textures);
    vertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, (ShaderFolder() / "vp.txt").string());
    fragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, (ShaderFolder() / "fp.txt").string());
  }

  void TearDown() override
  {
    if (context && context->Valid()) {
      ReleaseProgram(fragmentProgram);
      ReleaseProgram(vertexProgram);
      ReleaseNoiseTextures(textures);
    }
    GLTest::TearDown();
  }

  // One frame: the background, then the pass around a quad that fills the
  // view with texture coordinates 0 to 1, as Model1 carries them.
  std::vector<std::uint8_t> frame(float skyScale1, float skyScale2, std::uint32_t col1,
                                  std::uint32_t col2)
  {
    glClearColor(float(kBackground[0]) / 255, float(kBackground[1]) / 255,
                 float(kBackground[2]) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginCloudPass(ComputeCloudParameters(kCloudTime, skyScale1, skyScale2, col1, col2),
                   vertexProgram, fragmentProgram, textures);
    drawQuad();
    EndCloudPass();
    return target->Pixels();
  }

  static void drawQuad()
  {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
  }

  static int distanceToBackground(const std::uint8_t* pixel)
  {
    int distance = 0;
    for (int c = 0; c < 3; ++c)
      distance = std::max(distance, std::abs(int(pixel[c]) - kBackground[std::size_t(c)]));
    return distance;
  }

  static long coverage(const std::vector<std::uint8_t>& pixels)
  {
    long total = 0;
    for (std::size_t at = 0; at < pixels.size(); at += 4)
      total += distanceToBackground(&pixels[at]);
    return total;
  }

  std::array<std::uint32_t, kOctaves> textures{};
  std::uint32_t vertexProgram = 0;
  std::uint32_t fragmentProgram = 0;
};

GLint integer(GLenum name)
{
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::uint32_t programBinding(GLenum programTarget)
{
  GLint program = 0;
  glGetProgramivARB(programTarget, GL_PROGRAM_BINDING_ARB, &program);
  return std::uint32_t(program);
}

class DisplayList {
public:
  DisplayList() : id(glGenLists(1)) {}
  ~DisplayList() { glDeleteLists(id, 1); }
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;
  const GLuint id;
};

} // namespace

TEST_F(CloudPassGL, SkyMeshReplayedFromADisplayListDrawsTheSameImage)
{
  // The frame loop records the sky mesh's glBegin/glEnd calls once and
  // replays them; the image must come out the same to the bit as drawing
  // them each frame, through the real programs and octaves and the frame
  // loop's camera.
  TSkyBox sky;
  sky.Build(10, 4);
  sky.Place(MakeVec3f(0, 0, 0));
  const DisplayList list;
  ASSERT_NE(list.id, 0u);
  glNewList(list.id, GL_COMPILE);
  sky.Draw();
  glEndList();

  const CloudPassParameters parameters =
      ComputeCloudParameters(kCloudTime, kScale1Start, kScale2Start, kColour1Start, kColour2Start);
  const auto skyFrame = [&](float viewAngle, const std::function<void()>& draw) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, double(Width()) / double(Height()), 0.1, 256);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -12);
    glRotatef(viewAngle, 1, 0, 0);
    glClearColor(float(kBackground[0]) / 255, float(kBackground[1]) / 255,
                 float(kBackground[2]) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginCloudPass(parameters, vertexProgram, fragmentProgram, textures);
    draw();
    EndCloudPass();
    return target->Pixels();
  };
  for (const float viewAngle : {45.0f, 10.0f, 90.0f}) {
    SCOPED_TRACE(testing::Message() << "view angle " << viewAngle);
    const std::vector<std::uint8_t> immediate = skyFrame(viewAngle, [&] { sky.Draw(); });
    const std::vector<std::uint8_t> replayed = skyFrame(viewAngle, [&] { glCallList(list.id); });
    EXPECT_GT(coverage(immediate), 0) << "the mesh is in view and clouded";
    ASSERT_EQ(immediate.size(), replayed.size());
    std::size_t differing = 0;
    for (std::size_t at = 0; at < immediate.size(); ++at)
      differing += immediate[at] != replayed[at];
    EXPECT_EQ(differing, 0u) << "bytes that differ";
  }
}

TEST_F(CloudPassGL, CloudsLieBetweenTheBackgroundAndTheCloudColours)
{
  const std::vector<std::uint8_t> pixels = frame(kScale1Start, kScale2Start, kColour1Start, kColour2Start);
  const std::array<int, 3> colour1 = {226, 226, 226}, colour2 = {255, 255, 225};
  int clearSky = 0, cloud = 0;
  for (std::size_t at = 0; at < pixels.size(); at += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int low = std::min({kBackground[c], colour1[c], colour2[c]}) - 2;
      const int high = std::max({kBackground[c], colour1[c], colour2[c]}) + 2;
      ASSERT_TRUE(pixels[at + c] >= low && pixels[at + c] <= high)
          << "pixel " << at / 4 << " channel " << c << " = " << int(pixels[at + c]);
    }
    const int distance = distanceToBackground(&pixels[at]);
    clearSky += distance <= 2;
    cloud += distance >= 40;
  }
  EXPECT_GT(clearSky, 0) << "the start scales leave gaps of clear sky";
  EXPECT_GT(cloud, 0) << "and draw clouds";
}

TEST_F(CloudPassGL, FragmentParameterZeroSetsTheOpacity)
{
  // With SkyScale1 = 0 the opacity is clamp(SkyScale2) everywhere, so each
  // pixel is the blend of the cloud colour over the background by that amount.
  struct Case {
    const char* name;
    float skyScale2;
    std::array<int, 3> expected;
  };
  const Case cases[] = {
      {"no cover", 0.0f, kBackground},
      {"negative opacity clamps to none", -1.0f, kBackground},
      {"full cover", 1.0f, {255, 0, 0}},
      // 255 / 2 + 102 / 2, 128 / 2, 174 / 2
      {"half cover", 0.5f, {178, 64, 87}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> pixels = frame(0.0f, c.skyScale2, kRed, kRed);
    int wrong = 0;
    for (std::size_t at = 0; at < pixels.size(); at += 4)
      wrong += !Near({pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}, c.expected, 2);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(CloudPassGL, NoiseMixesTheTwoCloudColours)
{
  // Full cover in red and blue: every pixel is sum x red + (1 - sum) x blue,
  // so red and blue add up to 255 and the noise makes the share vary.
  const std::vector<std::uint8_t> pixels = frame(0.0f, 1.0f, kRed, kBlue);
  int lowestRed = 255, highestRed = 0;
  for (std::size_t at = 0; at < pixels.size(); at += 4) {
    ASSERT_NEAR(int(pixels[at]) + int(pixels[at + 2]), 255, 2) << "pixel " << at / 4;
    ASSERT_LE(pixels[at + 1], 2);
    lowestRed = std::min(lowestRed, int(pixels[at]));
    highestRed = std::max(highestRed, int(pixels[at]));
  }
  EXPECT_GT(highestRed - lowestRed, 40);
}

TEST_F(CloudPassGL, RaisingEitherScaleAddsCover)
{
  const long start = coverage(frame(kScale1Start, kScale2Start, kColour1Start, kColour2Start));
  struct Case {
    const char* name;
    float skyScale1, skyScale2;
  };
  const Case cases[] = {
      {"second scale up by 0.5", kScale1Start, kScale2Start + 0.5f},
      {"first scale up by 0.5", kScale1Start + 0.5f, kScale2Start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(coverage(frame(c.skyScale1, c.skyScale2, kColour1Start, kColour2Start)), start);
  }
  EXPECT_LT(coverage(frame(kScale1Start, kScale2Start - 0.3f, kColour1Start, kColour2Start)), start);
}

TEST_F(CloudPassGL, PassSetsUpTheOctavesAndSwitchesEverythingOffAgain)
{
  const CloudPassParameters parameters =
      ComputeCloudParameters(kCloudTime, kScale1Start, kScale2Start, kColour1Start, kColour2Start);
  BeginCloudPass(parameters, vertexProgram, fragmentProgram, textures);

  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "the model's data goes to unit 0";
  EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
  for (std::uint32_t slot = 0; slot < std::uint32_t(kVertexParams); ++slot) {
    std::array<float, 4> value{};
    glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, slot, value.data());
    EXPECT_EQ(value, parameters.Vertex[slot]) << "vertex parameter " << slot;
  }
  for (std::uint32_t slot = 0; slot < std::uint32_t(kFragmentParams); ++slot) {
    std::array<float, 4> value{};
    glGetProgramLocalParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, slot, value.data());
    EXPECT_EQ(value, parameters.Fragment[slot]) << "fragment parameter " << slot;
  }
  for (int unit = 0; unit < kOctaves; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(std::uint32_t(integer(GL_TEXTURE_BINDING_2D)),
              textures[std::size_t(kOctaves - 1 - unit)])
        << "coarsest octave first";
  }
  glActiveTexture(GL_TEXTURE0);

  EndCloudPass();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE7);
  EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(programBinding(GL_VERTEX_PROGRAM_ARB), vertexProgram);
  EXPECT_EQ(programBinding(GL_FRAGMENT_PROGRAM_ARB), fragmentProgram);
  for (int unit = 0; unit < kOctaves; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(std::uint32_t(integer(GL_TEXTURE_BINDING_2D)),
              textures[std::size_t(kOctaves - 1 - unit)])
        << "the octaves stay bound";
  }
}
