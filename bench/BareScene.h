#pragma once
// What one frame of the demo draws, without any toolkit: the same start-up
// state, camera, cloud pass, model and heads-up lines as the main form, for
// the bare loops to measure against. Needs a current compatibility context
// for its whole life.
#include "geometry/SkyboxUnit.h"
#include "geometry/glPrimitives.h"
#include "shell/TimerUnit.h"
#include "textures/glFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class BareScene {
public:
  // dataDir holds font.tga, font.fnt and shader/; it becomes the current
  // directory, as the form makes the executable's folder. The sky mesh is
  // replayed from a display list recorded at start-up, as the form does it,
  // unless immediateSky asks for its glBegin/glEnd calls every frame.
  BareScene(const std::string& dataDir, TTimerSystem& timerSystem, std::uint16_t modelIndex,
            bool immediateSky = false);
  ~BareScene();
  BareScene(const BareScene&) = delete;
  BareScene& operator=(const BareScene&) = delete;

  // One frame into the current drawable: the image spans clientWidth x
  // clientHeight and starts hiddenStrip rows below the drawable's bottom
  // edge (0 shades every row). The caller swaps.
  void Draw(int clientWidth, int clientHeight, int hiddenStrip);

private:
  void drawClouds();
  void drawHud();

  TTimerSystem& timer;
  std::uint16_t model;
  double cloudTime = 0;
  float skyScale1 = 2.1f;
  float skyScale2 = -2.96f;
  float viewAngle = 45;
  std::uint32_t vertexProgram = 0;
  std::uint32_t fragmentProgram = 0;
  std::array<std::uint32_t, 8> noiseTextures{};
  std::unique_ptr<TglPrimitive> quad;
  std::unique_ptr<TglPrimitive> torus;
  std::unique_ptr<TTexFont> font;
  TSkyBox sky;
  std::uint32_t skyList = 0;
};
