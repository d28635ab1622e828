#include "tests/gl/GLContext.h"
#include "tests/gl/clouds/CloudsFiles.h"

#include "clouds/Extensions.h"
#include "clouds/ProgramLoader.h"
#include "tests/gl/HeadlessContext.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HostileFiles.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string kVertexPass = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";

class ProgramLoaderGL : public GLTest {
protected:
  void SetUp() override
  {
    GLTest::SetUp();
    if (!IsSkipped())
      RequireAssemblyPrograms();
  }

  // The message of the exception LoadProgram raises, or "" when it returns.
  static std::string failure(std::uint32_t programTarget, const std::string& fileName)
  {
    try {
      LoadProgram(programTarget, fileName);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "";
  }

  // Mesa hands out program names in sequence: the next one tells whether a
  // call in between generated any.
  static GLuint nextProgramName()
  {
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    return name;
  }

  static std::string programString(GLenum programTarget)
  {
    GLint length = 0;
    glGetProgramivARB(programTarget, GL_PROGRAM_LENGTH_ARB, &length);
    std::string text(std::size_t(length), '\0');
    glGetProgramStringARB(programTarget, GL_PROGRAM_STRING_ARB, text.data());
    return text;
  }
};

} // namespace

TEST_F(ProgramLoaderGL, OurProgramsCompileAndRunNatively)
{
  struct Case {
    const char* file;
    GLenum target;
  };
  const Case cases[] = {
      {"vp.txt", GL_VERTEX_PROGRAM_ARB},
      {"fp.txt", GL_FRAGMENT_PROGRAM_ARB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    [&] {
      GLProgram program;
      ASSERT_NO_THROW(program = LoadProgram(c.target, (ShaderFolder() / c.file).string()));
      EXPECT_NE(program.Get(), 0u);
      GLint bound = 0, native = 0;
      glGetProgramivARB(c.target, GL_PROGRAM_BINDING_ARB, &bound);
      glGetProgramivARB(c.target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
      EXPECT_EQ(std::uint32_t(bound), program.Get()) << "left bound to its target";
      EXPECT_EQ(native, 1);
      const GLuint name = program.Get();
      program.Reset();
      EXPECT_FALSE(glIsProgramARB(name)) << "its owner deletes it";
    }();
  }
}

TEST_F(ProgramLoaderGL, DriverErrorsNameTheFileAndLeaveNoProgram)
{
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string text;
    GLenum target;
  };
  const Case cases[] = {
      {"syntax error", "!!ARBvp1.0\nMOV result.position, nothing;\nEND\n", GL_VERTEX_PROGRAM_ARB},
      {"vertex program for the fragment target", kVertexPass, GL_FRAGMENT_PROGRAM_ARB},
      {"no END", "!!ARBfp1.0\nMOV result.color, fragment.color;\n", GL_FRAGMENT_PROGRAM_ARB},
      {"empty file", "", GL_VERTEX_PROGRAM_ARB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const std::string fileName = folder.Write("broken.txt", c.text);
      const GLuint before = nextProgramName();
      const std::string message = failure(c.target, fileName);
      const std::string prefix = fileName + "->";
      ASSERT_GT(message.size(), prefix.size()) << message;
      EXPECT_EQ(message.substr(0, prefix.size()), prefix);
      const std::string driverText =
          reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
      EXPECT_EQ(message.substr(prefix.size()), driverText);
      EXPECT_FALSE(glIsProgramARB(before + 1)) << "the rejected program is deleted";
    }();
  }
}

TEST_F(ProgramLoaderGL, MissingFileFailsBeforeAnyProgramIsMade)
{
  ScratchFolder folder;
  const fixtures::CurrentDirectory inside(folder.Path());
  const GLuint before = nextProgramName();
  EXPECT_EQ(failure(GL_VERTEX_PROGRAM_ARB, "shader/vp.txt"), "Cannot open file shader/vp.txt");
  EXPECT_EQ(nextProgramName(), before + 1);
}

TEST_F(ProgramLoaderGL, DriverReceivesEveryLineEndedWithCrlf)
{
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"line feeds", kVertexPass},
      {"carriage returns", "!!ARBvp1.0\rMOV result.position, vertex.position;\rEND\r"},
      {"no final line end", "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND"},
      // Appended rather than added: GCC 12 at -O3 warns falsely about the
      // overlap of an operator+ on strings here (-Wrestrict).
      {"zero byte ends the text", std::string(kVertexPass).append("\0trailing junk", 14)},
  };
  const std::string expected = "!!ARBvp1.0\r\nMOV result.position, vertex.position;\r\nEND\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLProgram program = LoadProgram(GL_VERTEX_PROGRAM_ARB, folder.Write("pass.txt", c.file));
    EXPECT_EQ(programString(GL_VERTEX_PROGRAM_ARB), expected);
  }
}

TEST_F(ProgramLoaderGL, ExtensionsOfTheRealDriver)
{
  EXPECT_TRUE(ExtensionSupported("GL_ARB_vertex_program"));
  EXPECT_TRUE(ExtensionSupported("GL_ARB_fragment_Program"));
  EXPECT_FALSE(ExtensionSupported("GL_ARB_vertex"));
  EXPECT_FALSE(ExtensionSupported("GL_NUBIVENT_no_such_extension"));
}

// Program files that are no plain file, or far larger than any program. Each
// row runs in a child process with a context of its own and a deadline, so a
// loader that blocks or reads without end fails its row instead of holding
// the test.
TEST(ProgramLoaderHostileFiles, AnswerAtOnceAndReadNoMoreThanTheLimit)
{
  using fixtures::Hostile;
  // The child peaks at about 65 MiB, and 130 MiB with a program of 16 MiB
  // (300 MiB under the sanitizers); 10 MB of line ends once took 600 MiB, a
  // sparse file of 2 GiB more than that.
  const std::string fileName = "shader/vp.txt";
  const std::string cannotOpen = "raised: Cannot open file shader/vp.txt";
  const std::string tooLong = "raised: shader/vp.txt->program text longer than 16 MiB";
  // A comment line makes a program of any length.
  const auto padded = [&](std::size_t size) {
    const std::string head = "!!ARBvp1.0\n#";
    const std::string tail = "\nMOV result.position, vertex.position;\nEND\n";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };

  // The texts are made one row at a time and gone before the child starts,
  // so that its peak is its own.
  struct Row {
    std::string name;
    std::optional<Hostile> kind;       // none: a plain file of the text
    std::function<std::string()> text; // the file, or the sparse file's first bytes
    std::string outcome;
  };
  const auto pass = [&] { return kVertexPass; };
  std::vector<Row> rows;
  // An unreadable file is one that cannot be opened, as far as programs go.
  for (const fixtures::HostileKind& kind : fixtures::HostileKinds())
    rows.push_back(
        {kind.name, kind.kind, pass, kind.kind == Hostile::Sparse2GiB ? "loaded" : cannotOpen});
  rows.push_back(
      {"2 GiB of zeros", Hostile::Sparse2GiB, [] { return std::string(); }, "driver refused"});
  rows.push_back({"10 MB of line ends", std::nullopt, [] { return std::string(10'000'000, '\n'); },
                  "driver refused"});
  rows.push_back(
      {"exactly 16 MiB", std::nullopt, [&] { return padded(kLongestProgramText); }, "loaded"});
  rows.push_back({"16 MiB and one byte", std::nullopt,
                  [&] { return padded(kLongestProgramText + 1); }, tooLong});
  rows.push_back({"16 MiB of text, then a zero byte and more", std::nullopt,
                  [&] { return padded(kLongestProgramText).append(1, '\0').append(100, 'x'); },
                  "loaded"});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    const std::filesystem::path path = folder.Path() / fileName;
    {
      const std::string text = row.text();
      if (row.kind) {
        fixtures::MakeHostile(*row.kind, path, std::vector<std::uint8_t>(text.begin(), text.end()));
      } else {
        std::filesystem::create_directories(path.parent_path());
        folder.Write(fileName, text);
      }
    }

    const fixtures::ChildRun run = fixtures::RunForked(
        [&]() -> std::string {
          const fixtures::CurrentDirectory inside(folder.Path());
          const HeadlessContext context;
          if (!context.Valid())
            return "no context: " + context.Failure();
          try {
            LoadProgram(GL_VERTEX_PROGRAM_ARB, fileName);
            return "loaded";
          } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            if (message != tooLong.substr(8) && message.rfind(fileName + "->", 0) == 0)
              return "driver refused";
            return "raised: " + message;
          }
        },
        fixtures::kHostileDeadlineSeconds, fixtures::kHostileAddressSpaceCap);
    if (run.Output.rfind("no context: ", 0) == 0)
      GL_TIER_WITHOUT_CONTEXT(run.Output.substr(12));
    EXPECT_TRUE(fixtures::AnsweredWithinBounds(run, row.outcome));
  }
}
