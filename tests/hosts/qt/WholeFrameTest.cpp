// The whole frame the form draws, against a frame the test draws itself from
// the numbers the demo is designed by: the camera (60 degrees of vertical
// field over the whole client, near 0.1, far 256, 12 units from the model,
// tilted by the view angle about X), the background, and the five lines of
// text at their places on a 640 x 480 screen. The test uses the same
// building blocks (meshes, noise octaves from a generator that starts at 0,
// the program files, the font) but none of the frame's code. The clock
// stands still, so the clouds are those of time 0 and the rate reads 0.
#include <epoxy/gl.h>

#include <GL/glu.h>

#include "tests/hosts/qt/FormHarness.h"

#include "app/Validation.h"
#include "core/DriverText.h"

#include "clouds/CloudPass.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "geometry/SkyBox.h"
#include "geometry/Primitive.h"
#include "frame/FormDescription.h"
#include "textures/TexFont.h"

#include <QOpenGLContext>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fd = FormDescription;

enum class Model { Sky, Quad, Torus };

struct Scene {
  Model model;
  float viewAngle;
  const char* scale1Line; // the fourth and fifth lines of text
  const char* scale2Line;
};

// The building blocks, made afresh in the form's context.
class Reference {
public:
  Reference()
  {
    std::uint32_t seed = 0; // the generator's state when the program starts
    for (int octave = 0; octave < kOctaves; ++octave) {
      const std::vector<std::uint8_t> bytes = GenerateNoiseOctave(seed, octave);
      UploadNoiseTexture(noise[std::size_t(octave)], bytes.data(), kNoiseSize, kNoiseSize);
    }
    // The form made the program's folder the current directory.
    vertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, "shader/vp.txt");
    fragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, "shader/fp.txt");
    font = std::make_unique<TTexFont>("font.tga");
    sky.Build(10, TSkyBox::kCubeDome);
  }

  // The objects go with their owners, while the form's context is current.

  // The whole client, top row first, width x height device pixels.
  QImage Draw(const Scene& scene, int width, int height)
  {
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, double(width) / double(height), 0.1, 256);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -12);
    glRotatef(scene.viewAngle, 1, 0, 0);
    const auto background = fd::kBackgroundStart.ToGL();
    glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    BeginCloudPass(
        ComputeCloudParameters(0, scale1(scene), scale2(scene), fd::kColor1Start, fd::kColor2Start),
        vertexProgram, fragmentProgram, noise);
    if (scene.model == Model::Sky)
      sky.Draw();
    else if (scene.model == Model::Quad)
      quad.Draw();
    else
      torus.Draw();
    EndCloudPass();

    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    const std::array<std::pair<std::string, float>, 5> lines = {{
        {"FPS : 0", 1},
        {"Press \"+\" to toggle through models", 17},
        {"Press \"1\", \"2\", \"3\", \"4\" to change the clouds apearence", 32},
        {scene.scale1Line, 47},
        {scene.scale2Line, 62},
    }};
    for (const auto& [text, top] : lines)
      font->Print(text, {2, top, 0}, {1, 1, 1}, 1, 1);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);

    QImage image(width, height, QImage::Format_RGBA8888);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
  }

private:
  // The scale the line shows, read back: the lines are the test's own
  // texts, so the values drawn come from them too.
  static float scale1(const Scene& scene) { return std::stof(scene.scale1Line + 11); }
  static float scale2(const Scene& scene) { return std::stof(scene.scale2Line + 11); }

  NoiseTextureSet noise;
  GLProgram vertexProgram;
  GLProgram fragmentProgram;
  std::unique_ptr<TTexFont> font;
  TSkyBox sky;
  TglPrimitive quad{TglPrimitive::kQuad};
  TglPrimitive torus{TglPrimitive::kTorus};
};

// Where the two images differ in their top rows, beyond the tolerance: the
// first few places with both colours, and how many there are.
::testing::AssertionResult sameRows(const QImage& drawn, const QImage& expected, int rows,
                                    int tolerance = 2)
{
  if (drawn.size() != expected.size())
    return ::testing::AssertionFailure()
           << "the form drew " << drawn.width() << " x " << drawn.height() << ", expected "
           << expected.width() << " x " << expected.height();
  std::ostringstream places;
  long differing = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) <= tolerance &&
          std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
          std::abs(qBlue(a) - qBlue(b)) <= tolerance)
        continue;
      if (++differing <= 5)
        places << " (" << x << ", " << y << "): drawn (" << qRed(a) << ", " << qGreen(a) << ", "
               << qBlue(a) << "), expected (" << qRed(b) << ", " << qGreen(b) << ", " << qBlue(b)
               << ");";
    }
  if (differing == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels of the top " << rows
                                       << " rows differ, among them" << places.str();
}

// The frame the form drew against the reference image of its model's frame
// at its size, within the tolerance measured across drivers.
::testing::AssertionResult nearItsReference(const QImage& drawn, const char* model)
{
  const ClientSize size{drawn.width(), drawn.height()};
  const std::string file =
      std::string(NUBIVENT_DATA_DIR) + "/references/" + ReferenceFileName(model, size);
  const std::optional<FrameImage> reference = ReadPng(file);
  if (!reference)
    return ::testing::AssertionFailure() << "no reference image " << file;
  FrameImage frame;
  frame.Width = drawn.width();
  frame.Height = drawn.height();
  const QImage rgba = drawn.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < rgba.height(); ++y)
    frame.Rgba.insert(frame.Rgba.end(), rgba.constScanLine(y),
                      rgba.constScanLine(y) + std::size_t(rgba.width()) * 4);
  const ImageDifference difference =
      CompareWithReference(frame, *reference, kDriverTolerance.AlikeLevels);
  if (Within(difference, kDriverTolerance))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << model << ": " << ValidationVerdict(difference);
}

// Mesa's zink over lavapipe, whose window-system path under Xvfb has limits
// of its own; the form's context is current.
bool drawnByZink()
{
  return DriverText(GL_RENDERER).rfind("zink", 0) == 0;
}

class WholeFrameTest : public FormTest {
protected:
  void SetUp() override
  {
    FormTest::SetUp();
    clock.frozen = true;
  }

  // The form with every frame read back whole before it is presented.
  TGLForm& MakeKeepingForm()
  {
    TGLForm& glForm = MakeForm();
    glForm.KeepFrames(true);
    return glForm;
  }

  // The form's frame, and the reference drawn right after it in the same
  // context, before the event loop runs again.
  std::pair<QImage, QImage> Frames(TGLForm& glForm, const Scene& scene)
  {
    bool done = true;
    glForm.ApplicationEventsIdle(done);
    const QImage drawn = glForm.LastFrame().convertToFormat(QImage::Format_RGB32);
    const ClientLayout layout = glForm.Layout();
    const QImage expected = reference->Draw(scene, layout.Width, layout.Height);
    return {drawn, expected};
  }

  std::unique_ptr<Reference> reference;
};

struct FrameCase {
  const char* name;
  std::vector<Qt::Key> keys;
  Scene scene;
  const char* reference = nullptr; // the model's reference image, at the start settings
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
  *out << c.name;
}

const char* const kScale1Start = "Skyscale1: 2.09999990463257";
const char* const kScale2Start = "Skyscale2: -2.96000003814697";

// One case a process: the noise octaves come from the one generator of the
// process, which a second form would draw on where the first left off.
const FrameCase kFrameCases[] = {
    {"sky_at_the_start", {}, {Model::Sky, 45, kScale1Start, kScale2Start}, "sky"},
    {"sky_tilted_down_both_scales_raised",
     {Qt::Key_PageDown, Qt::Key_2, Qt::Key_4},
     {Model::Sky, 50, "Skyscale1: 2.19999980926514", "Skyscale2: -2.8600001335144"}},
    {"quad", {Qt::Key_Plus}, {Model::Quad, 45, kScale1Start, kScale2Start}, "quad"},
    {"quad_tilted_up_second_scale_lowered",
     {Qt::Key_Plus, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_3},
     {Model::Quad, 35, kScale1Start, "Skyscale2: -3.05999994277954"}},
    {"torus",
     {Qt::Key_Plus, Qt::Key_Plus},
     {Model::Torus, 45, kScale1Start, kScale2Start},
     "torus"},
    {"torus_first_scale_lowered",
     {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_1},
     {Model::Torus, 45, "Skyscale1: 1.99999988079071", kScale2Start}},
};

class WholeFrameCase : public WholeFrameTest, public ::testing::WithParamInterface<FrameCase> {};

} // namespace

TEST_P(WholeFrameCase, IsTheFrameOfTheDesign)
{
  const FrameCase& c = GetParam();
  TGLForm& glForm = MakeKeepingForm();
  reference = std::make_unique<Reference>();
  for (const Qt::Key key : c.keys)
    QTest::keyClick(&glForm, key, key == Qt::Key_Plus ? Qt::ShiftModifier : Qt::NoModifier);
  const auto [drawn, expected] = Frames(glForm, c.scene);
  EXPECT_TRUE(sameRows(drawn, expected, glForm.Layout().VisibleHeight()));
  // And what another driver drew: the same frame, within the tolerance.
  if (c.reference != nullptr) {
    EXPECT_TRUE(nearItsReference(drawn, c.reference));
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, WholeFrameCase, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(WholeFrameTest, AWiderAndTallerFormKeepsTheCameraAndTheTextOnItsScreen)
{
  TGLForm& glForm = MakeKeepingForm();
  ASSERT_TRUE(glForm.RC()->makeCurrent(&glForm));
  if (drawnByZink())
    GTEST_SKIP() << "zink over lavapipe under Xvfb draws no clouds into a window resized after "
                    "its first frames (a window of that size from the start is drawn right)";
  glForm.setPosition(0, 0);
  glForm.resize(1200, 900);
  Pump(100);
  reference = std::make_unique<Reference>();
  const auto [drawn, expected] = Frames(glForm, {Model::Sky, 45, kScale1Start, kScale2Start});
  ASSERT_EQ(drawn.size(), QSize(1200, 900));
  EXPECT_TRUE(sameRows(drawn, expected, glForm.Layout().VisibleHeight()));
}

// A frame leaves the state it starts from as it found it: the second frame
// with the clock stopped is the first again, and what start-up set is set.
TEST_F(WholeFrameTest, AFrameLeavesTheStateItStartsFrom)
{
  TGLForm& glForm = MakeKeepingForm();
  bool done = true;
  glForm.ApplicationEventsIdle(done);
  const QImage first = glForm.LastFrame();
  glForm.ApplicationEventsIdle(done);
  EXPECT_EQ(glForm.LastFrame(), first);

  ASSERT_TRUE(glForm.RC()->makeCurrent(&glForm));
  glActiveTexture(GL_TEXTURE0);
  struct Capability {
    const char* name;
    GLenum capability;
    bool on;
  };
  // clang-format off
  const Capability capabilities[] = {
      {"texturing on unit 0", GL_TEXTURE_2D, true}, {"depth test", GL_DEPTH_TEST, true},
      {"face culling", GL_CULL_FACE, true},         {"blending", GL_BLEND, false},
      {"lighting", GL_LIGHTING, false},             {"alpha test", GL_ALPHA_TEST, false},
      {"scissor test", GL_SCISSOR_TEST, false},
  };
  // clang-format on
  for (const Capability& c : capabilities)
    EXPECT_EQ(glIsEnabled(c.capability) == GL_TRUE, c.on) << c.name;
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
  EXPECT_EQ(value, GL_NICEST);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int channel = 0; channel < 4; ++channel)
    EXPECT_TRUE(mask[channel]) << "colour write mask, channel " << channel;
}

// What the window system shows is what the form drew, also once the frames
// present only the rows above the panels, and a panel's new colour shows with
// the next frame.
TEST_F(WholeFrameTest, TheWindowShowsTheFrameAsDrawn)
{
  if (!OnX11())
    GTEST_SKIP() << "only an X server lends the shown pixels back";
  TGLForm& glForm = MakeKeepingForm();
  ASSERT_TRUE(glForm.RC()->makeCurrent(&glForm));
  if (drawnByZink())
    GTEST_SKIP() << "zink over lavapipe presents black to an X server under Xvfb (what it draws "
                    "and reads back is right)";
  DrawFrame();
  const QImage drawn = glForm.LastFrame().convertToFormat(QImage::Format_RGB32);
  const int rows = glForm.Layout().Height;
  EXPECT_TRUE(sameRows(Shown(), drawn, rows, 0));
  glForm.KeepFrames(false);
  DrawFrame();
  DrawFrame();
  EXPECT_TRUE(sameRows(Shown(), drawn, rows, 0));
  glForm.Col1Panel->SetColor(PanelColor::FromRGB(10, 20, 30));
  DrawFrame();
  EXPECT_TRUE(ColourAt(Shown(), 30, 660, 10, 20, 30));
}
