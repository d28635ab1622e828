// The renderer's OpenGL objects at shutdown: all released in one place
// while the context is current, and none touched when there is no context;
// and the parts of a frame, each drawn right whatever the others did.
#include "tests/gl/GLContext.h"

#include "frame/Renderer.h"
#include "tests/fixtures/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::string dataFolder()
{
  return fixtures::DataFolder().string();
}

class RendererGL : public GLTest {
protected:
  void SetUp() override
  {
    GLTest::SetUp();
    if (!IsSkipped())
      RequireAssemblyPrograms();
  }
};

} // namespace

TEST_F(RendererGL, ReleaseDeletesEveryObjectStartUpMade)
{
  Renderer renderer;
  ASSERT_EQ(renderer.Start(dataFolder()), Renderer::StartResult::Ready);
  renderer.BuildSky();
  ASSERT_TRUE(renderer.TexFont);
  std::vector<GLuint> textures;
  for (const GLTexture& texture : renderer.NoiseTextures)
    textures.push_back(texture.Get());
  textures.push_back(renderer.TexFont->Texture);
  const GLuint fontLists = renderer.TexFont->ListBase.Get();
  const GLuint programs[] = {renderer.VertexProgram.Get(), renderer.FragmentProgram.Get()};
  for (const GLuint texture : textures)
    ASSERT_TRUE(glIsTexture(texture)) << texture;
  ASSERT_TRUE(glIsList(fontLists));

  renderer.Release();
  for (const GLuint texture : textures)
    EXPECT_FALSE(glIsTexture(texture)) << "texture " << texture << " outlived the renderer";
  EXPECT_FALSE(glIsList(fontLists));
  for (const GLuint program : programs)
    EXPECT_FALSE(glIsProgramARB(program)) << "program " << program;
  EXPECT_FALSE(renderer.TexFont);
  for (const GLTexture& texture : renderer.NoiseTextures)
    EXPECT_FALSE(texture);
}

// libepoxy ends the process on a GL call it cannot route to a context, so a
// shutdown that found none must not make one; the check runs in a process of
// its own.
TEST_F(RendererGL, AbandonedWithoutAContextMakesNoGLCall)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Renderer renderer;
        if (renderer.Start(dataFolder()) != Renderer::StartResult::Ready)
          std::_Exit(3);
        renderer.BuildSky();
        ReleaseCurrentContext();
        renderer.Abandon();
        renderer.TexFont.reset();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

// A clock that stands still: every frame lasts 0 s.
class StillClock final : public IClock {
public:
  std::int64_t Frequency() const override { return 1000; }
  std::int64_t Counter() const override { return 0; }
};

} // namespace

// A benchmark leaves parts of the frame out; the panels must still come out
// in their own colours. They are drawn last, so whatever a part before them
// did or did not do is the state they meet: after the cloud pass another
// texture unit is active and texturing is off everywhere, and a colour other
// than white may be current.
TEST_F(RendererGL, PanelsKeepTheirColoursWhicheverPartsAreLeftOut)
{
  Renderer renderer;
  ASSERT_EQ(renderer.Start(dataFolder()), Renderer::StartResult::Ready);
  renderer.BuildSky();
  const StillClock clock;
  TTimerSystem timer(clock);

  // Magenta over the strip's top half, green below: an image that came out
  // in a flat colour, or tinted, shows in either half.
  constexpr int kStrip = 16;
  PanelImage panels;
  panels.Width = kSize;
  panels.Height = kStrip;
  for (int row = 0; row < kStrip; ++row)
    for (int column = 0; column < kSize; ++column) {
      const bool top = row < kStrip / 2;
      panels.Rgba.insert(panels.Rgba.end(),
                         {std::uint8_t(top ? 255 : 0), std::uint8_t(top ? 0 : 255),
                          std::uint8_t(top ? 255 : 0), 255});
    }
  panels.Serial = 1;
  const FrameArea area{kSize, kSize, kStrip, 0};
  const FrameColors colours{PanelColor::FromRGB(102, 128, 174), PanelColor::FromRGB(226, 226, 226),
                            PanelColor::FromRGB(255, 255, 225)};

  struct Case {
    const char* name;
    std::set<FramePart> leftOut;
  };
  const Case cases[] = {
      {"whole frame", {}},
      {"without the heads-up text", {FramePart::Hud}},
      {"without the clouds", {FramePart::Clouds}},
      {"without clouds and text", {FramePart::Clouds, FramePart::Hud}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.PartHook = nullptr;
    renderer.Frame(area, colours, timer, &panels);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    renderer.PartHook = [&](FramePart part, const std::function<void()>& draw) {
      if (c.leftOut.count(part) == 0)
        draw();
    };
    renderer.Frame(area, colours, timer, &panels);
    // The strip's bottom rows are the image's last; y counts from the bottom.
    for (const int x : {1, kSize / 2, kSize - 2}) {
      EXPECT_TRUE(PixelNear(x, kStrip - 2, {255, 0, 255}));
      EXPECT_TRUE(PixelNear(x, 1, {0, 255, 0}));
    }
  }
  renderer.PartHook = nullptr;
  renderer.Release();
}
