// The renderer's OpenGL objects at shutdown: all released in one place
// while the context is current, and none touched when there is no context.
#include "tests/gl/GLContext.h"

#include "shell/Renderer.h"

#include <epoxy/egl.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

std::string dataFolder()
{
  return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / "data").string();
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
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        renderer.Abandon();
        renderer.TexFont.reset();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
