#pragma once
// Everything the demo draws, with no toolkit in it: start-up's OpenGL work,
// the frame with its camera, the cloud pass, the heads-up text and the strip
// of colour panels along the bottom. A host (the main form, or a benchmark's
// bare loop) owns the window and the context, makes the context current,
// calls these and presents the frame.
#include "clouds/NoiseTextures.h"
#include "geometry/SkyBox.h"
#include "geometry/Primitive.h"
#include "core/GLName.h"
#include "core/PanelColor.h"
#include "frame/TimerUnit.h"
#include "textures/TexFont.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where the image lies in the drawable, in device pixels: Width x Height,
// whose bottom Strip rows are covered by the panels and are never shaded.
// Its bottom edge lies ViewportY rows above the drawable's (negative: below
// the drawable, which then holds only the visible rows).
struct FrameArea {
  int Width = 0;
  int Height = 0;
  int Strip = 0;
  int ViewportY = 0;
};

// The colours a frame reads from the panels.
struct FrameColors {
  PanelColor Background;
  PanelColor Cloud1;
  PanelColor Cloud2;
};

// The panels as the host painted them: Width x Height RGBA pixels, top row
// first, laid over the strip. Serial changes whenever the pixels do, so the
// renderer uploads them only then.
struct PanelImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;
  std::uint64_t Serial = 0;
};

// The parts of a frame that a host can time or leave out, in the order Frame
// draws them. The clear and the camera come before them all.
enum class FramePart { Clouds, Hud, Panels };

class Renderer {
public:
  enum class StartResult { Ready, MissingExtensions };

  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Start-up's OpenGL work with the context current, in the order the
  // program relies on: the extension test (nothing else happens without
  // both assembly-program extensions), the initial state, the two models,
  // dataDir made the current directory, the font, the noise octaves, the
  // clock, the two programs and the start values of the view. A failure
  // raises with the message the user is shown.
  StartResult Start(const std::string& dataDir);
  // The sky mesh, built and placed, last of start-up.
  void BuildSky();

  // One frame into the current drawable, from the clear colour to the
  // heads-up text and the panels; the host presents it.
  void Frame(const FrameArea& area, const FrameColors& colors, TTimerSystem& timer,
             const PanelImage* panels = nullptr);

  // The parts of a frame, for hosts and tests that draw them on their own.
  void DrawClouds(double frameTime, PanelColor cloud1, PanelColor cloud2);
  void DrawHud(std::int64_t fps);
  // The panels' pixels over the strip at the bottom of the area.
  void DrawPanels(const FrameArea& area, const PanelImage& panels);
  // What a host shows while no frames run: the area in the window colour,
  // and the panels over its strip (none where the host shows them apart).
  void DrawStill(const FrameArea& area, PanelColor windowColour, const PanelImage* panels);

  // Where set, Frame hands each part to it instead of drawing the part
  // itself, and the part is drawn when the hook calls draw: a benchmark times
  // the parts, or leaves one out, through it. The program leaves it empty.
  std::function<void(FramePart part, const std::function<void()>& draw)> PartHook;

  // Deletes every OpenGL object this renderer made, in one place; the
  // context must be current. Abandon forgets them without a GL call, for a
  // shutdown that found no context to make current.
  void Release();
  void Abandon();

  // Shared state the keys write and every frame reads anew.
  float ViewAngle = 45;
  std::uint16_t ModelIndex = 0;
  float SkyScale1 = 2.1f;
  float SkyScale2 = -2.96f;
  double CloudTime = 0;

  // Built by Start; the sky mesh last, so a frame only ever sees a complete one.
  GLProgram VertexProgram;
  GLProgram FragmentProgram;
  NoiseTextureSet NoiseTextures;
  std::unique_ptr<TSkyBox> SkyBox;
  std::unique_ptr<TglPrimitive> Model1; // the quad
  std::unique_ptr<TglPrimitive> Model2; // the torus
  std::unique_ptr<TTexFont> TexFont;

private:
  template <typename Draw> void drawPart(FramePart part, Draw&& draw);

  // SkyBox->Draw() recorded at start-up; none when the driver gave no list.
  GLList skyBoxList;
  GLTexture panelTexture;
  std::uint64_t panelSerial = 0;
  // The font's image: the font never deletes it, the renderer that made the
  // font does.
  GLTexture fontImage;
};
