#include "tests/gl/GLContext.h"
#include "tests/gl/clouds/CloudsFiles.h"

#include "clouds/CloudPass.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "geometry/SkyBox.h"
#include "geometry/Primitive.h"

#include "core/Glu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>

namespace {

constexpr std::array<int, 3> kBackground = {102, 128, 174};
constexpr PanelColor kColour1Start{0xE2E2E2}; // 226, 226, 226
constexpr PanelColor kColour2Start{0xE1FFFF}; // 255, 255, 225
constexpr PanelColor kRed{0x0000FF};
constexpr PanelColor kBlue{0xFF0000};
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
    RequireAssemblyPrograms();
    if (IsSkipped())
      return;
    // The noise the program starts with, whatever else this process built.
    NoiseSeed = 0;
    CreateNoiseTextures(textures);
    vertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, (ShaderFolder() / "vp.txt").string());
    fragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, (ShaderFolder() / "fp.txt").string());
  }

  void TearDown() override
  {
    // The objects go while their context is current.
    if (context && context->Valid()) {
      fragmentProgram.Reset();
      vertexProgram.Reset();
      for (GLTexture& texture : textures)
        texture.Reset();
    }
    GLTest::TearDown();
  }

  // One frame: the background, then the pass around Model1, the quad in the
  // plane y = 0, seen from straight above so that it fills the view.
  std::vector<std::uint8_t> frame(float skyScale1, float skyScale2, PanelColor col1,
                                  PanelColor col2, double cloudTime = kCloudTime)
  {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    glClearColor(float(kBackground[0]) / 255, float(kBackground[1]) / 255,
                 float(kBackground[2]) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginCloudPass(ComputeCloudParameters(cloudTime, skyScale1, skyScale2, col1, col2),
                   vertexProgram, fragmentProgram, textures);
    quad.Draw();
    EndCloudPass();
    return target->Pixels();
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

  const TglPrimitive quad{TglPrimitive::kQuad};
  NoiseTextureSet textures;
  GLProgram vertexProgram;
  GLProgram fragmentProgram;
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
  sky.Build(10, TSkyBox::kCubeDome);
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
    [&] {
      const std::vector<std::uint8_t> immediate = skyFrame(viewAngle, [&] { sky.Draw(); });
      const std::vector<std::uint8_t> replayed = skyFrame(viewAngle, [&] { glCallList(list.id); });
      EXPECT_GT(coverage(immediate), 0) << "the mesh is in view and clouded";
      EXPECT_TRUE(SameImage(replayed, immediate, Width()));
    }();
  }
}

TEST_F(CloudPassGL, CloudsLieBetweenTheBackgroundAndTheCloudColours)
{
  const std::vector<std::uint8_t> pixels =
      frame(kScale1Start, kScale2Start, kColour1Start, kColour2Start);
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
    EXPECT_TRUE(AllNear(frame(0.0f, c.skyScale2, kRed, kRed), Width(), c.expected));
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
  EXPECT_LT(coverage(frame(kScale1Start, kScale2Start - 0.3f, kColour1Start, kColour2Start)),
            start);
}

TEST_F(CloudPassGL, CloudsDriftWithTheClockButDoNotJumpWhenAnOffsetDropsAWholeRepeat)
{
  // At CloudTime 200 / 11 s unit 1 has moved 5.5 t = 1 repeat, so its offset
  // drops the whole repeat from one moment to the next, from just below 1 to
  // just above 0, while every other offset moves by a hair: the image must
  // stay as it was. Ten seconds on, the clouds must have moved.
  const auto largestDifference = [](const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b) {
    int largest = 0;
    for (std::size_t at = 0; at < a.size(); ++at)
      largest = std::max(largest, std::abs(int(a[at]) - int(b[at])));
    return largest;
  };
  const double turnOver = 200.0 / 11;
  const double before = turnOver - 1e-4, after = turnOver + 1e-4;
  const auto unit1 = [](double cloudTime) {
    return ComputeCloudParameters(cloudTime, kScale1Start, kScale2Start, kColour1Start,
                                  kColour2Start)
        .Vertex[1][1];
  };
  ASSERT_NEAR(unit1(after) - unit1(before), -1, 0.01) << "the moment chosen is the turn-over";

  const auto frameAt = [&](double cloudTime) {
    return frame(kScale1Start, kScale2Start, kColour1Start, kColour2Start, cloudTime);
  };
  const std::vector<std::uint8_t> justBefore = frameAt(before);
  EXPECT_LE(largestDifference(justBefore, frameAt(after)), 2);
  EXPECT_GT(largestDifference(justBefore, frameAt(before + 10)), 40);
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
              textures[std::size_t(kOctaves - 1 - unit)].Get())
        << "coarsest octave first";
  }
  glActiveTexture(GL_TEXTURE0);

  EndCloudPass();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE7);
  EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(programBinding(GL_VERTEX_PROGRAM_ARB), vertexProgram.Get());
  EXPECT_EQ(programBinding(GL_FRAGMENT_PROGRAM_ARB), fragmentProgram.Get());
  for (int unit = 0; unit < kOctaves; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(std::uint32_t(integer(GL_TEXTURE_BINDING_2D)),
              textures[std::size_t(kOctaves - 1 - unit)].Get())
        << "the octaves stay bound";
  }
}

namespace {

// Clouds as the program shows them at its design size: a client area of
// 800 x 680 whose bottom 80 rows lie behind the colour panels, so the viewport
// starts 80 rows below the visible image; the frame loop's camera, and depth
// test and culling as start-up sets them.
class SeamsGL : public CloudPassGL {
protected:
  static constexpr int kClientWidth = 800;
  static constexpr int kClientHeight = 680;
  static constexpr int kHiddenRows = 80;
  static constexpr double kNear = 0.1;
  static constexpr double kFar = 256;
  int Width() const override { return kClientWidth; }
  int Height() const override { return kClientHeight - kHiddenRows; }

  // Points on the model, each two in a row joined by an edge of its mesh.
  using Polyline = std::vector<std::array<double, 3>>;

  struct Image {
    std::vector<std::uint8_t> colour; // RGBA rows, bottom row first
    std::vector<float> depth;
    std::array<double, 16> modelview{}, projection{};
    std::array<GLint, 4> viewport{};
  };

  Image render(float viewAngle, double cloudTime, const std::function<void()>& draw)
  {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glViewport(0, -kHiddenRows, kClientWidth, kClientHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, double(kClientWidth) / double(kClientHeight), kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(float(kBackground[0]) / 255, float(kBackground[1]) / 255,
                 float(kBackground[2]) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(0, 0, -12);
    glRotatef(viewAngle, 1, 0, 0);
    BeginCloudPass(
        ComputeCloudParameters(cloudTime, kScale1Start, kScale2Start, kColour1Start, kColour2Start),
        vertexProgram, fragmentProgram, textures);
    draw();
    EndCloudPass();

    Image image;
    image.colour = target->Pixels();
    image.depth.resize(std::size_t(Width()) * std::size_t(Height()));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width(), Height(), GL_DEPTH_COMPONENT, GL_FLOAT, image.depth.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, image.modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, image.projection.data());
    glGetIntegerv(GL_VIEWPORT, image.viewport.data());
    return image;
  }

  // Distance from the eye along the view axis, from a window depth.
  static double eyeDistance(double depth) { return kNear * kFar / (kFar - depth * (kFar - kNear)); }

  // Mean colour change across a line, over the points of it that can be seen.
  struct Crossing {
    double total = 0;
    int samples = 0;
    double Mean() const { return samples > 0 ? total / samples : 0; }
    void Add(const Crossing& other)
    {
      total += other.total;
      samples += other.samples;
    }
  };

  // A few points along each edge of the line; at each one the sum of the
  // channel differences between the pixels one to either side, across the
  // line's image. A point counts only where it is the surface the eye sees
  // (not culled, not hidden) and the pixels out to six on either side lie on
  // the model close by, so the silhouette stays out.
  Crossing across(const Image& image, const Polyline& line) const
  {
    const auto project = [&](const std::array<double, 3>& p) {
      std::array<double, 3> window{};
      gluProject(p[0], p[1], p[2], image.modelview.data(), image.projection.data(),
                 image.viewport.data(), &window[0], &window[1], &window[2]);
      return window;
    };
    const auto pixelAt = [&](double x, double y) -> long {
      const long px = std::lround(std::floor(x)), py = std::lround(std::floor(y));
      if (px < 0 || py < 0 || px >= Width() || py >= Height())
        return -1;
      return py * Width() + px;
    };

    Crossing crossing;
    for (std::size_t edge = 0; edge + 1 < line.size(); ++edge) {
      const std::array<double, 3>& a = line[edge];
      const std::array<double, 3>& b = line[edge + 1];
      const std::array<double, 3> wa = project(a), wb = project(b);
      const double dx = wb[0] - wa[0], dy = wb[1] - wa[1];
      const double length = std::hypot(dx, dy);
      if (length < 3)
        continue; // seen end on
      const double nx = -dy / length, ny = dx / length;
      for (const double f : {0.25, 0.5, 0.75}) {
        std::array<double, 3> m{};
        for (std::size_t c = 0; c < 3; ++c)
          m[c] = a[c] + f * (b[c] - a[c]);
        const std::array<double, 3> wm = project(m);
        const long centre = pixelAt(wm[0], wm[1]);
        if (centre < 0)
          continue;
        const double distance = eyeDistance(wm[2]);
        if (std::abs(eyeDistance(image.depth[std::size_t(centre)]) - distance) > 0.25)
          continue;
        bool onSurface = true;
        std::array<long, 2> sides{};
        for (const int offset : {-6, -1, 1, 6}) {
          const long pixel = pixelAt(wm[0] + offset * nx, wm[1] + offset * ny);
          onSurface = onSurface && pixel >= 0 &&
                      std::abs(eyeDistance(image.depth[std::size_t(pixel)]) - distance) < 1;
          if (offset == -1)
            sides[0] = pixel;
          if (offset == 1)
            sides[1] = pixel;
        }
        if (!onSurface)
          continue;
        int jump = 0;
        for (std::size_t c = 0; c < 3; ++c)
          jump += std::abs(int(image.colour[std::size_t(sides[0]) * 4 + c]) -
                           int(image.colour[std::size_t(sides[1]) * 4 + c]));
        crossing.total += jump;
        ++crossing.samples;
      }
    }
    return crossing;
  }

  // A line where the model's own coordinates break off, and lines parallel to
  // it a little way off on either side, where nothing breaks.
  struct Suspect {
    std::string name;
    Polyline line;
    std::vector<Polyline> neighbours;
  };

  // A seam is a jump between two unrelated patches of noise: across it the
  // colour changes three to a dozen times as much as soft clouds change it
  // over a couple of pixels beside it, while a line that is no seam stays
  // within about one and a half times its neighbours. The change across each
  // suspect line may be at most two and a half times that across its
  // neighbours, summed over eight moments of the drift half a minute apart,
  // so that each line is crossed by different clouds and no single stretch
  // of them decides. Every suspect must be seen at some view angle.
  void expectNoSeam(const std::vector<Suspect>& suspects, std::initializer_list<float> viewAngles,
                    const std::function<void()>& draw)
  {
    constexpr int kFewestSamples = 9;
    constexpr double kSeamFactor = 2.5;
    const double cloudTimes[] = {100, 130, 160, 190, 220, 250, 280, 310};

    std::vector<int> timesSeen(suspects.size());
    for (const float viewAngle : viewAngles) {
      std::vector<Crossing> seams(suspects.size()), neighbours(suspects.size());
      for (const double cloudTime : cloudTimes) {
        const Image image = render(viewAngle, cloudTime, draw);
        for (std::size_t i = 0; i < suspects.size(); ++i) {
          seams[i].Add(across(image, suspects[i].line));
          for (const Polyline& neighbour : suspects[i].neighbours)
            neighbours[i].Add(across(image, neighbour));
        }
      }
      for (std::size_t i = 0; i < suspects.size(); ++i) {
        const Crossing& seam = seams[i];
        const Crossing& beside = neighbours[i];
        if (seam.samples < kFewestSamples || beside.samples < kFewestSamples || beside.Mean() < 1)
          continue; // out of sight, or in clear sky all along
        ++timesSeen[i];
        EXPECT_LT(seam.Mean(), kSeamFactor * beside.Mean())
            << suspects[i].name << " seen at view angle " << viewAngle << ": across "
            << seam.samples << " points of the line, " << beside.samples << " of its neighbours";
      }
    }
    for (std::size_t i = 0; i < suspects.size(); ++i)
      EXPECT_GT(timesSeen[i], 0) << suspects[i].name << " never in view";
  }
};

} // namespace

TEST_F(SeamsGL, FacesOfTheSkyMeshMeetWithoutASeam)
{
  // The cube dome's lattice runs from -8 to 8 on each axis; pushed out onto
  // the sphere of radius 5 its lines are edges of the mesh. Each face maps
  // texture coordinates of its own, so the faces meet along the lines where
  // two coordinates are 8 or -8: the four edges of the top face and the
  // four upright corners. Their neighbours are the lines one and two cells
  // inside either face. The cells at a line's ends are left out: they meet a
  // corner of the cube or the rim.
  constexpr int kHalfCube = 8;
  constexpr double kSkyRadius = 5;
  constexpr int x = 0, y = 1, z = 2;
  // Two coordinates fixed, the third running over x and z from -8 to 8 or
  // over y from 0 to 8.
  const auto latticeLine = [](int fixedA, int valueA, int fixedB, int valueB, int running) {
    Polyline line;
    const int low = running == y ? 0 : -kHalfCube;
    for (int r = low + 1; r <= kHalfCube - 1; ++r) {
      std::array<double, 3> point{};
      point[std::size_t(fixedA)] = valueA;
      point[std::size_t(fixedB)] = valueB;
      point[std::size_t(running)] = r;
      const double length = std::hypot(point[0], point[1], point[2]);
      for (double& c : point)
        c *= kSkyRadius / length;
      line.push_back(point);
    }
    return line;
  };
  const auto meeting = [&](const char* name, int fixedA, int valueA, int fixedB, int valueB,
                           int running) {
    Suspect suspect{name, latticeLine(fixedA, valueA, fixedB, valueB, running), {}};
    const int inwardA = valueA > 0 ? -1 : 1, inwardB = valueB > 0 ? -1 : 1;
    for (const int cells : {1, 2}) {
      suspect.neighbours.push_back(
          latticeLine(fixedA, valueA, fixedB, valueB + inwardB * cells, running));
      suspect.neighbours.push_back(
          latticeLine(fixedA, valueA + inwardA * cells, fixedB, valueB, running));
    }
    return suspect;
  };
  const std::vector<Suspect> suspects = {
      meeting("top and front faces", y, kHalfCube, z, kHalfCube, x),
      meeting("top and back faces", y, kHalfCube, z, -kHalfCube, x),
      meeting("top and right faces", y, kHalfCube, x, kHalfCube, z),
      meeting("top and left faces", y, kHalfCube, x, -kHalfCube, z),
      meeting("front and right faces", x, kHalfCube, z, kHalfCube, y),
      meeting("front and left faces", x, -kHalfCube, z, kHalfCube, y),
      meeting("back and right faces", x, kHalfCube, z, -kHalfCube, y),
      meeting("back and left faces", x, -kHalfCube, z, -kHalfCube, y),
  };

  TSkyBox sky;
  sky.Build(10, TSkyBox::kCubeDome);
  sky.Place(MakeVec3f(0, 0, 0));
  // From above the front, from the front, from straight above, from above the
  // back and from the back.
  expectNoSeam(suspects, {45, 0, 90, 135, 180}, [&] { sky.Draw(); });
}

TEST_F(SeamsGL, TorusCloudsRunOnWhereItsCoordinatesStartAgain)
{
  // The torus's t runs from 0 to 1.5 once around the tube and starts again on
  // its outer equator; s runs from 0 to 3 around the axis and starts again
  // where the tube crosses +x. Vertex (j, k) sits at ring angle 360 j / 48
  // and tube angle 360 k / 48; its neighbours are one and two steps away on
  // either side.
  constexpr int kSegments = TglPrimitive::kTorusSegments;
  const auto vertex = [](int j, int k) {
    const double ring = 2 * std::numbers::pi * j / kSegments;
    const double tube = 2 * std::numbers::pi * k / kSegments;
    const double fromAxis = 4 + 1.5 * std::cos(tube);
    return std::array<double, 3>{fromAxis * std::cos(ring), 1.5 * std::sin(tube),
                                 -fromAxis * std::sin(ring)};
  };
  const auto aroundTheAxis = [&](int k) {
    Polyline line;
    for (int j = 0; j <= kSegments; ++j)
      line.push_back(vertex(j, k));
    return line;
  };
  const auto aroundTheTube = [&](int j) {
    Polyline line;
    for (int k = 0; k <= kSegments; ++k)
      line.push_back(vertex(j, k));
    return line;
  };
  const std::vector<Suspect> suspects = {
      {"outer equator, where t starts again",
       aroundTheAxis(0),
       {aroundTheAxis(1), aroundTheAxis(2), aroundTheAxis(-1), aroundTheAxis(-2)}},
      {"ring through +x, where s starts again",
       aroundTheTube(0),
       {aroundTheTube(1), aroundTheTube(2), aroundTheTube(-1), aroundTheTube(-2)}},
  };

  const TglPrimitive torus{TglPrimitive::kTorus};
  expectNoSeam(suspects, {0, 20, 45, 90}, [&] { torus.Draw(); });
}
