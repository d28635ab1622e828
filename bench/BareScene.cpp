/*
 * Draws the cloud scene and its text lines with plain OpenGL calls. The constructor sets the
 * lasting state and loads the meshes, font, noise textures and programs; each Draw then updates
 * the timer, sets the camera, and runs the cloud pass before the text over it. The frame time from
 * that update moves the clouds on. A GL context must be current from construction to destruction.
 */
#include <epoxy/gl.h>

#include <GL/glu.h>

#include "bench/BareScene.h"

#include "clouds/CloudPass.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "platform/Files.h"
#include "shell/HudText.h"

#include <clocale>

namespace {

// The panels' start colours, 0x00BBGGRR, as the form reads them each frame.
constexpr std::uint32_t kColour1 = 14869218;
constexpr std::uint32_t kColour2 = 14811135;
constexpr std::uint32_t kBackground = 11436134;

constexpr double kFieldOfView = 60;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 256;
constexpr float kCameraDistance = 12;

// Red sits in the lowest byte: kBackground is 0xAE8066, so shift 0 gives 102 / 255 = 0.4 and shift
// 16 gives 174 / 255, about 0.68.
float channel(std::uint32_t colour, int shift)
{
  return float((colour >> shift) & 0xFF) / 255.0f;
}

} // namespace

BareScene::BareScene(const std::string& dataDir, TTimerSystem& timerSystem,
                     std::uint16_t modelIndex, bool immediateSky)
    : timer(timerSystem), model(modelIndex)
{
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  torus = std::make_unique<TglPrimitive>(TglPrimitive::kTorus);
  quad = std::make_unique<TglPrimitive>(TglPrimitive::kQuad);
  // The font and shader names below are relative to this folder, so the change has to come first.
  ChangeDirectory(dataDir);
  font = std::make_unique<TTexFont>("font.tga");
  CreateNoiseTextures(noiseTextures);
  vertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, "shader/vp.txt");
  fragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, "shader/fp.txt");
  sky.Build(10, TSkyBox::kCubeDome);
  sky.Place(MakeVec3f(0, 0, 0));
  if (!immediateSky) {
    skyList = glGenLists(1);
    // glGenLists gives 0 when it fails; drawClouds then draws the sky directly, as with
    // immediateSky.
    if (skyList != 0) {
      glNewList(skyList, GL_COMPILE);
      sky.Draw();
      glEndList();
    }
  }
  // Without a toolkit nobody reads the locale from the environment.
  std::setlocale(LC_NUMERIC, "");
}

BareScene::~BareScene()
{
  if (skyList != 0)
    glDeleteLists(skyList, 1);
  font.reset();
  ReleaseNoiseTextures(noiseTextures);
  ReleaseProgram(fragmentProgram);
  ReleaseProgram(vertexProgram);
}

void BareScene::Draw(int clientWidth, int clientHeight, int hiddenStrip)
{
  glClearColor(channel(kBackground, 0), channel(kBackground, 8), channel(kBackground, 16), 1.0f);
  timer.Update();

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The viewport keeps the full client height but starts below the window: with a strip of 80 and
  // a height of 680 it spans -80 to 600.
  glViewport(0, -hiddenStrip, clientWidth, clientHeight);
  gluPerspective(kFieldOfView, double(clientWidth) / double(clientHeight), kNearPlane, kFarPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The later call acts on the vertices first, so the model turns about its own origin and is then
  // moved 12 away.
  glTranslatef(0, 0, -kCameraDistance);
  glRotatef(viewAngle, 1, 0, 0);

  drawClouds();
  drawHud();
}

void BareScene::drawClouds()
{
  cloudTime += timer.FrameTime;
  const CloudPassParameters parameters =
      ComputeCloudParameters(cloudTime, skyScale1, skyScale2, kColour1, kColour2);
  BeginCloudPass(parameters, vertexProgram, fragmentProgram, noiseTextures);
  if (model == 0 && skyList != 0)
    glCallList(skyList);
  else if (model == 0)
    sky.Draw();
  else if (model == 1)
    quad->Draw();
  else if (model == 2)
    torus->Draw();
  EndCloudPass();
}

void BareScene::drawHud()
{
  // The projection below has y pointing down, which mirrors the winding, so culling could drop the
  // letters.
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

  static constexpr float kLineY[5] = {1, 17, 32, 47, 62};
  const auto lines = HudLines(timer.GetFPS(), skyScale1, skyScale2, UserDecimalSeparator());
  for (std::size_t i = 0; i < lines.size(); ++i)
    font->Print(lines[i], {2, kLineY[i], 0}, {1, 1, 1}, 1, 1);

  // Draw does not set these itself, so the next frame's clouds rely on them being put back.
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}
