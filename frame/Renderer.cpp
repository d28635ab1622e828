#include <epoxy/gl.h>

#include "core/Glu.h"

#include "frame/Renderer.h"

#include "clouds/CloudPass.h"
#include "clouds/Extensions.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "os/Files.h"
#include "frame/HudText.h"

#include <algorithm>

namespace {

constexpr double kFieldOfView = 60; // degrees, vertical
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 256;
constexpr float kCameraDistance = 12; // from the eye to the model's origin

// The heads-up text's virtual screen, y growing downward, over the whole
// client area, the panels' strip included.
constexpr double kHudWidth = 640;
constexpr double kHudHeight = 480;
constexpr float kHudLeft = 2;
constexpr std::array<float, 5> kHudLineTops = {1, 17, 32, 47, 62};
// Cuts each glyph out of its cell.
constexpr float kGlyphAlphaCut = 0.1f;

constexpr std::int32_t kSkyStep = 10;

} // namespace

Renderer::StartResult Renderer::Start(const std::string& dataDir)
{
  // The second name is written with a capital P on purpose: the test ignores
  // case, so it still matches the driver's GL_ARB_fragment_program.
  if (!ExtensionSupported("GL_ARB_vertex_program") ||
      !ExtensionSupported("GL_ARB_fragment_Program"))
    return StartResult::MissingExtensions;

  // Blending, lighting and the alpha test stay off; every frame leaves this
  // state as it found it.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // Building the models makes no GL call; the torus comes first.
  Model2 = std::make_unique<TglPrimitive>(TglPrimitive::kTorus);
  Model1 = std::make_unique<TglPrimitive>(TglPrimitive::kQuad);

  // Every data file is named relative to the program's own folder.
  ChangeDirectory(dataDir);

  // A missing font image is reported by its reader and the font is built
  // anyway; a short "font.fnt" raises.
  TexFont = std::make_unique<TTexFont>("font.tga");
  fontImage.Reset(TexFont->Texture);
  CreateNoiseTextures(NoiseTextures);
  CloudTime = 0;
  // A program file that is missing or does not compile raises.
  VertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, "shader/vp.txt");
  FragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, "shader/fp.txt");
  ViewAngle = 45;
  ModelIndex = 0;
  return StartResult::Ready;
}

void Renderer::BuildSky()
{
  auto sky = std::make_unique<TSkyBox>();
  sky->Build(kSkyStep, TSkyBox::kCubeDome);
  sky->Place(MakeVec3f(0, 0, 0));
  // The mesh's glBegin/glEnd calls recorded once, as they are, into a display
  // list: the driver draws the same triangles from it without 9,216 calls a
  // frame (measured: the same image to the bit, about 0.3 ms less a frame).
  skyBoxList.Reset(glGenLists(1));
  if (skyBoxList) {
    glNewList(skyBoxList.Get(), GL_COMPILE);
    sky->Draw();
    glEndList();
  }
  SkyBox = std::move(sky);
}

template <typename Draw> void Renderer::drawPart(FramePart part, Draw&& draw)
{
  if (!PartHook) {
    draw();
    return;
  }
  // A reference wrapper fits inside the std::function: nothing is allocated.
  PartHook(part, std::function<void()>(std::ref(draw)));
}

void Renderer::Frame(const FrameArea& area, const FrameColors& colors, TTimerSystem& timer,
                     const PanelImage* panels)
{
  const std::array<float, 4> background = colors.Background.ToGL();
  glClearColor(background[0], background[1], background[2], 1.0f);

  timer.Update();

  // The viewport and the aspect ratio are those of the whole client area, so
  // the image lies under the panels too and its centre is below the centre of
  // what shows. The scissor keeps the covered rows from being shaded. The
  // clear comes before it, over the whole drawable: Mesa draws a scissored
  // clear as a quad over every pixel, while llvmpipe clears a whole drawable
  // by marking its tiles (measured at 3840 x 2160: a fifth of the frame).
  // The panels cover the strip's cleared rows.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, area.ViewportY, area.Width, area.Height);
  gluPerspective(kFieldOfView, double(area.Width) / double(area.Height), kNearPlane, kFarPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glScissor(0, area.ViewportY + area.Strip, area.Width, std::max(0, area.Height - area.Strip));
  glEnable(GL_SCISSOR_TEST);
  // The window is opaque: alpha stays at the clear value, 1. Where the
  // drawable has an alpha channel (the buffer the toolkit frames with a
  // window decoration on Wayland), the compositor would otherwise take the
  // clouds' and glyphs' opacity for the window's.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // Vertices are tilted about the model's X axis, then moved in front of the eye.
  glTranslatef(0, 0, -kCameraDistance);
  glRotatef(ViewAngle, 1, 0, 0);

  drawPart(FramePart::Clouds, [&] { DrawClouds(timer.FrameTime, colors.Cloud1, colors.Cloud2); });
  drawPart(FramePart::Hud, [&] { DrawHud(timer.GetFPS()); });
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The panels' pixels are opaque, alpha included.
  if (panels != nullptr)
    drawPart(FramePart::Panels, [&] { DrawPanels(area, *panels); });
}

void Renderer::DrawClouds(double frameTime, PanelColor cloud1, PanelColor cloud2)
{
  CloudTime = CloudTime + frameTime;
  const CloudPassParameters parameters =
      ComputeCloudParameters(CloudTime, SkyScale1, SkyScale2, cloud1, cloud2);
  BeginCloudPass(parameters, VertexProgram, FragmentProgram, NoiseTextures);
  // Model1 is the quad and Model2 the torus, although the torus was made first.
  switch (ModelIndex) {
  case 0:
    if (skyBoxList)
      glCallList(skyBoxList.Get());
    else
      SkyBox->Draw();
    break;
  case 1:
    Model1->Draw();
    break;
  case 2:
    Model2->Draw();
    break;
  default:
    break;
  }
  EndCloudPass();
}

void Renderer::DrawHud(std::int64_t fps)
{
  // The glyph quads wind clockwise under a y axis that grows downward.
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kHudWidth, kHudHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The cloud pass left another unit active and texturing off.
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, kGlyphAlphaCut);

  const auto lines = HudLines(fps, SkyScale1, SkyScale2, UserDecimalSeparator());
  for (std::size_t line = 0; line < lines.size(); ++line)
    TexFont->Print(lines[line], {kHudLeft, kHudLineTops[line], 0}, {1, 1, 1}, 1, 1);

  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}

// The panels' pixels over the strip, one texel a pixel: nearest filtering and
// a projection in pixels. The panels set up all they read themselves, since a
// host may leave out the parts before them: after the cloud pass another unit
// is active and texturing is off, and only the heads-up text turns it on
// again. They leave the colour white, as the text does, for the next frame.
void Renderer::DrawPanels(const FrameArea& area, const PanelImage& panels)
{
  const std::size_t bytes =
      std::size_t(std::max(panels.Width, 0)) * std::size_t(std::max(panels.Height, 0)) * 4;
  if (bytes == 0 || panels.Rgba.size() < bytes)
    return;
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The texels as they are: replaced, not modulated by the colour, which the
  // driver would load as a constant of its own (see TTexFont::Print).
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  if (!panelTexture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    panelTexture.Reset(name);
  }
  glBindTexture(GL_TEXTURE_2D, panelTexture.Get());
  if (panelSerial != panels.Serial) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, panels.Width, panels.Height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, panels.Rgba.data());
    panelSerial = panels.Serial;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, area.Width, 0, area.Height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The strip's depth was never cleared; the panels lie over everything.
  glDisable(GL_DEPTH_TEST);
  // Counter-clockwise as seen, so face culling keeps it; the image's top row
  // is texture row 0.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2i(0, 0);
  glTexCoord2f(1, 1);
  glVertex2i(panels.Width, 0);
  glTexCoord2f(1, 0);
  glVertex2i(panels.Width, panels.Height);
  glTexCoord2f(0, 0);
  glVertex2i(0, panels.Height);
  glEnd();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
  glEnable(GL_DEPTH_TEST);
}

void Renderer::DrawStill(const FrameArea& area, PanelColor windowColour, const PanelImage* panels)
{
  const std::array<float, 4> window = windowColour.ToGL();
  glViewport(0, area.ViewportY, area.Width, area.Height);
  glClearColor(window[0], window[1], window[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (panels != nullptr)
    DrawPanels(area, *panels);
}

void Renderer::Release()
{
  skyBoxList.Reset();
  panelTexture.Reset();
  panelSerial = 0;
  TexFont.reset();
  fontImage.Reset();
  for (GLTexture& texture : NoiseTextures)
    texture.Reset();
  FragmentProgram.Reset();
  VertexProgram.Reset();
}

void Renderer::Abandon()
{
  if (TexFont)
    TexFont->Abandon();
  TexFont.reset();
  fontImage.Abandon();
  skyBoxList.Abandon();
  panelTexture.Abandon();
  panelSerial = 0;
  for (GLTexture& texture : NoiseTextures)
    texture.Abandon();
  FragmentProgram.Abandon();
  VertexProgram.Abandon();
}
