// Data files that are there but closed to the user who runs the program: each
// row closes one of them and runs start-up's OpenGL work, or one of the image
// readers, as an unprivileged user (root would open the file anyway), with a
// context of its own. A file that cannot be opened is answered as its reader
// answers one: an input/output error for the font's two files, the loader's
// message for a program, the reader's message for a BMP or JPG image.
#include "tests/gl/GLContext.h"
#include "core/Errors.h"
#include "frame/Renderer.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TextureTestSupport.h"
#include "tests/fixtures/Unprivileged.h"
#include "textures/Textures.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path dataFolder()
{
  return fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "data";
}

constexpr std::uint32_t kUntouched = 4242;
constexpr unsigned kDeadlineSeconds = 30;

// What start-up came to: "started", or the exception it raised, with the
// boxes shown before.
std::string startOutcome(const fs::path& folder)
{
  fixtures::MessageRecorder messages;
  std::string outcome;
  try {
    Renderer renderer;
    renderer.Start(folder.string());
    outcome = "started";
  } catch (const EInOutError& error) {
    outcome = "raised EInOutError(" + std::to_string(error.ErrorCode()) + "): " + error.what();
  } catch (const std::runtime_error& error) {
    outcome = std::string("raised: ") + error.what();
  }
  for (const fixtures::ShownMessage& shown : messages.shown)
    outcome += "; shown: " + shown.caption + ": " + shown.text;
  return outcome;
}

// What loading an image came to: "loaded", the one box shown, or the error.
std::string loadOutcome(const std::string& fileName)
{
  fixtures::MessageRecorder messages;
  std::uint32_t texture = kUntouched;
  try {
    LoadTexture(fileName, texture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
  } catch (const EInOutError& error) {
    return "raised EInOutError(" + std::to_string(error.ErrorCode()) + "): " + error.what();
  }
  if (messages.shown.size() == 1 && texture == kUntouched)
    return "shown: " + messages.shown[0].caption + ": " + messages.shown[0].text;
  return texture == kUntouched ? "nothing" : "loaded";
}

} // namespace

TEST(Permissions, FilesClosedToTheUserAreAnsweredAsTheirReadersSay)
{
  const std::string code = std::to_string(EACCES);
  const std::string denied =
      "raised EInOutError(" + code + "): I/O error " + code + ": " + std::strerror(EACCES);
  struct Case {
    const char* name;
    const char* closed; // relative to the data folder; "" closes the folder itself
    const char* image;  // loaded on its own through LoadTexture, not by start-up
    std::string outcome;
  };
  const Case cases[] = {
      // The control: everything open.
      {"nothing closed", nullptr, nullptr, "started"},
      {"font widths", "font.fnt", nullptr, denied},
      // The TGA reader raises for a file it cannot open, and shows no box.
      {"font image", "font.tga", nullptr, denied},
      {"vertex program", "shader/vp.txt", nullptr, "raised: Cannot open file shader/vp.txt"},
      {"fragment program", "shader/fp.txt", nullptr, "raised: Cannot open file shader/fp.txt"},
      {"the data folder", "", nullptr, denied},
      {"a BMP image", "x.bmp", "x.bmp", "shown: BMP Unit: Error opening x.bmp"},
      {"a JPG image", "x.jpg", "x.jpg", "shown: BMP Unit: Couldn't load JPG - \"x.jpg\""},
      // The controls of the two rows above: the same images, open.
      {"a BMP image, open", nullptr, "x.bmp", "loaded"},
      {"a JPG image, open", nullptr, "x.jpg", "loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ScratchFolder scratch;
    const fs::path top = scratch.Path("");
    const fs::path folder = top / "data";
    fs::copy(dataFolder(), folder, fs::copy_options::recursive);
    // Images that load while they are open.
    scratch.Write("data/x.bmp", fixtures::BmpImage(4, 2, fixtures::Pattern(4, 2)));
    scratch.Write("data/x.jpg",
                  fixtures::JpegFile(8, 8, fixtures::JpegKind::Grey, fixtures::Bytes(64, 100)));
    fixtures::OpenToAll(top);
    if (c.closed != nullptr)
      fixtures::CloseToAll(folder / c.closed);

    const fixtures::ChildRun run = fixtures::RunUnprivileged(
        top,
        [&]() -> std::string {
          const HeadlessContext context;
          if (!context.Valid())
            return "skip: " + context.Failure();
          if (c.image == nullptr)
            return startOutcome(folder);
          std::filesystem::current_path(folder);
          return loadOutcome(c.image);
        },
        kDeadlineSeconds);
    if (run.Output.rfind("skip:", 0) == 0)
      GL_TIER_WITHOUT_CONTEXT(run.Output.substr(6));
    ASSERT_TRUE(run.Exited) << "ended by signal " << run.Signal;
    EXPECT_EQ(run.Output, c.outcome);
    // The scratch folder's owner removes it, whatever was closed.
    if (c.closed != nullptr)
      fs::permissions(folder / c.closed, fs::perms::owner_all);
  }
}
