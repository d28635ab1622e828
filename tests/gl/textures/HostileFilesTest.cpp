// The three readers and the font's width file against names that are no plain
// file, or a file far larger than what is read of it. Each row runs in a child
// process of its own with a context of its own and a deadline, so a reader that
// blocks or reads without end fails its row instead of holding the test.
#include "tests/gl/GLContext.h"
#include "core/Errors.h"

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HostileFiles.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TextureTestSupport.h"
#include "textures/Textures.h"
#include "textures/TexFont.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr std::uint32_t kUntouched = 4242;

// What loading fileName through LoadTexture came to: "loaded" with the
// texture's sides, the one message shown, or the exception raised.
std::string loadOutcome(const std::string& fileName)
{
  MessageRecorder messages;
  std::uint32_t texture = kUntouched;
  try {
    LoadTexture(fileName, texture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  }
  if (messages.shown.size() == 1)
    return "shown: " + messages.shown[0].caption + ": " + messages.shown[0].text;
  if (!messages.shown.empty())
    return std::to_string(messages.shown.size()) + " messages";
  if (texture == kUntouched)
    return "nothing";
  GLint bound1D = 0, width = 0, height = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound1D);
  const GLenum target = GLuint(bound1D) == texture ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
  return "loaded " + std::to_string(width) + " x " + std::to_string(height);
}

std::string fontOutcome()
{
  try {
    const TTexFont font("font.tga");
    return "width of A " + std::to_string(font.CharWidth['A']);
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  }
}

struct Row {
  std::string name;
  std::string fileName;        // the hostile one
  std::optional<Hostile> kind; // none: a plain file of the lead bytes
  Bytes lead;                  // the sparse file's first bytes
  std::string outcome;
};

std::vector<Row> rows()
{
  const std::string tgaMissing = "shown: TGA Texture: File not found  - x.tga";
  const std::string bmpMissing = "shown: BMP Unit: Error opening x.bmp";
  const std::string jpgMissing = "shown: BMP Unit: Couldn't load JPG - \"x.jpg\"";
  const std::string noWidths = "width of A 16";
  const Rgba pixel{10, 20, 30};
  const Bytes tga = TgaImage(1, 1, 24, {pixel});
  const Bytes bmp = BmpImage(1, 1, {pixel});
  const Bytes jpeg = JpegFile(8, 8, JpegKind::Grey, Bytes(64, 100));

  const std::string ioError = "raised: " + std::string(EInOutError(EIO).what());
  struct Reader {
    const char* name;
    std::string fileName, missing;
    Bytes lead;
    std::string sparse, unreadable;
  };
  const Reader readers[] = {
      {"TGA", "x.tga", tgaMissing, tga, "loaded 1 x 1", ioError},
      {"BMP", "x.bmp", bmpMissing, bmp, "loaded 1 x 1",
       "shown: BMP Unit: Error reading bitmap header"},
      {"JPG", "x.jpg", jpgMissing, jpeg, "loaded 8 x 8", jpgMissing},
      {"font widths", "font.fnt", noWidths, Bytes(256, 9), "width of A 9", ioError},
  };
  std::vector<Row> table;
  for (const Reader& reader : readers)
    for (const HostileKind& kind : HostileKinds()) {
      const std::string& outcome = kind.kind == Hostile::Sparse2GiB       ? reader.sparse
                                   : kind.kind == Hostile::UnreadableLink ? reader.unreadable
                                                                          : reader.missing;
      table.push_back({std::string(reader.name) + ", " + kind.name, reader.fileName, kind.kind,
                       reader.lead, outcome});
    }
  // Run-length data is read no further than its packets could reach.
  table.push_back({"TGA run-length, 2 GiB sparse file", "x.tga", Hostile::Sparse2GiB,
                   TgaFile(TgaHeaderOf(1, 1, 24, 10), TgaRun(1, pixel, 24)), "loaded 1 x 1"});
  table.push_back({"JPG, 2 GiB of zeros", "x.jpg", Hostile::Sparse2GiB, {}, jpgMissing});
  // More pixels than a texture can be, in a few bytes. (A 1.9 KB file once
  // claimed 65500 x 65500 and had 16 GiB made and filled; the decoder's own
  // tests show that no longer happens, with an allocator that refuses large
  // requests.)
  table.push_back({"JPG claiming 65500 x 65500", "x.jpg", std::nullopt,
                   WithFrameSize(jpeg, 65500, 65500), jpgMissing});
  // A TGA or BMP of more pixel bytes than GLU can count (2^31 - 1: it would go
  // past its buffers), in a file as large as that: refused for its size before
  // its buffer is made or the file read.
  table.push_back({"TGA of 30000 x 30000 in a 2 GiB sparse file", "x.tga", Hostile::Sparse2GiB,
                   TgaFile(TgaHeaderOf(30000, 30000, 24, 2), {}),
                   "shown: TGA File Error: Couldn't load \"x.tga\". The image is larger than a "
                   "texture can be."});
  BmpHeader huge;
  huge.width = 30000;
  huge.height = 30000;
  table.push_back(
      {"BMP of 30000 x 30000 in a 2 GiB sparse file", "x.bmp", Hostile::Sparse2GiB,
       BmpFile(huge, {}, {}),
       "shown: BMP Unit: Error reading bitmap: the image is larger than a texture can be"});
  return table;
}

} // namespace

TEST(HostileFiles, ReadersAnswerAtOnceAndReadOnlyWhatTheImageNeeds)
{
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    const std::filesystem::path path = folder.Path(row.fileName);
    folder.Write("font.tga", TgaImage(2, 2, 32, Pattern(2, 2)));
    if (row.kind)
      MakeHostile(*row.kind, path, row.lead);
    else
      folder.Write(row.fileName, row.lead);

    const ChildRun run = RunForked(
        [&]() -> std::string {
          const CurrentDirectory inside(folder.Path(""));
          const HeadlessContext context;
          if (!context.Valid())
            return "no context: " + context.Failure();
          return row.fileName == "font.fnt" ? fontOutcome() : loadOutcome(row.fileName);
        },
        kHostileDeadlineSeconds, kHostileAddressSpaceCap);
    if (run.Output.rfind("no context: ", 0) == 0)
      GL_TIER_WITHOUT_CONTEXT(run.Output.substr(12));
    EXPECT_TRUE(AnsweredWithinBounds(run, row.outcome));
  }
}
