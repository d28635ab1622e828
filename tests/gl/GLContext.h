#pragma once
// The gl tier's fixture: a headless context (tests/gl/HeadlessContext.h)
// rendering into a framebuffer object. Without a context tests skip, or fail
// in continuous integration.
#include "tests/gl/HeadlessContext.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Whether the tests run in continuous integration: CI set to anything but
// "" or "false", as CI services and .ci/run set it.
bool InContinuousIntegration();

// What the gl tier does without a context, from a test's body or SetUp: in
// continuous integration, where a context is what the tier is there for, it
// fails; elsewhere it skips, saying so in one line.
#define GL_TIER_WITHOUT_CONTEXT(failure)                                                           \
  do {                                                                                             \
    if (InContinuousIntegration())                                                                 \
      FAIL() << "no OpenGL context in continuous integration: " << (failure);                      \
    else                                                                                           \
      GTEST_SKIP() << "no OpenGL context (" << (failure)                                           \
                   << "), so the gl tier skips; with CI set it fails";                             \
  } while (false)

// Colour (RGBA8) and depth (24 bit) attachments, bound for drawing.
class Framebuffer {
public:
  Framebuffer(int width, int height);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  bool Complete() const;
  std::array<std::uint8_t, 4> Pixel(int x, int y) const; // x, y from the bottom left
  std::vector<std::uint8_t> Pixels() const;              // RGBA rows, bottom row first

private:
  int width, height;
  GLuint framebuffer = 0, colour = 0, depth = 0;
};

// Base fixture: a current context and a framebuffer of Width() x Height().
class GLTest : public ::testing::Test {
protected:
  static constexpr int kSize = 64;
  virtual int Width() const { return kSize; }
  virtual int Height() const { return kSize; }

  void SetUp() override;
  void TearDown() override;

  // Skips the test, as piglit does, when the context lacks an extension it
  // needs; call it from SetUp or the test, then return if IsSkipped().
  static void RequireExtension(const char* name);
  // What the demo needs: both ARB assembly program extensions.
  static void RequireAssemblyPrograms();

  // Colour channels within tolerance of each other.
  static ::testing::AssertionResult Near(std::array<std::uint8_t, 4> actual,
                                         std::array<int, 3> expected, int tolerance = 2);
  // The target's pixel at (x, y), from the bottom left, near a colour; the
  // failure names the place, the colour expected and the one found.
  ::testing::AssertionResult PixelNear(int x, int y, std::array<int, 3> expected,
                                       int tolerance = 2) const;
  // RGBA images of width pixels a row, bottom row first: alike within
  // tolerance, or every pixel near one colour. A failure names the first
  // pixels that differ, where, with what was expected and what was found,
  // and how many differ in all.
  static ::testing::AssertionResult SameImage(const std::vector<std::uint8_t>& actual,
                                              const std::vector<std::uint8_t>& expected, int width,
                                              int tolerance = 0);
  static ::testing::AssertionResult AllNear(const std::vector<std::uint8_t>& pixels, int width,
                                            std::array<int, 3> expected, int tolerance = 2);

  std::unique_ptr<HeadlessContext> context;
  std::unique_ptr<Framebuffer> target;
};
