// Every start-up failure on a prepared copy of the data folder: the box it
// shows, whether the window stays up, and that the real program still ends
// cleanly with status 0.
#include <epoxy/gl.h>

#include "tests/hosts/qt/FormHarness.h"

#include "app/Application.h"
#include "core/Errors.h"
#include "textures/TexFont.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/HostileFiles.h"

#include <QOpenGLContext>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

// What start-up leaves of the font.
enum class FontAfter {
  Complete,       // image and widths loaded
  NotMade,        // start-up ended before the font, or the font raised
  WithoutTexture, // built with texture 0 after its reader's box
  FullCells,      // every width 16, as without "font.fnt"
};

struct FailureCase {
  const char* name;
  std::function<void(const fs::path& dataDir)> prepare;
  const char* environment; // NAME=VALUE set while the program starts, or ""
  // The one box shown, or nullptr for none: its text and caption. With
  // driverError the text is followed by the driver's own error text, and the
  // exception box's full stop rule applies to the whole.
  const char* text;
  bool driverError;
  const char* caption;
  MessageIcon icon;
  bool running;    // the frame loop runs afterwards
  bool terminated; // the program ends on its own after the box
  FontAfter font;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
  *out << c.name;
}

// Puts a name that is no plain file in place of one of the data files.
std::function<void(const fs::path& dataDir)> replacedBy(fixtures::Hostile kind, fs::path file)
{
  return [kind, file](const fs::path& d) {
    fs::remove(d / file);
    fixtures::MakeHostile(kind, d / file);
  };
}

const FailureCase kCases[] = {
    {"vertex program missing", [](const fs::path& d) { fs::remove(d / "shader" / "vp.txt"); }, "",
     "Cannot open file shader/vp.txt.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::Complete},
    {"fragment program missing", [](const fs::path& d) { fs::remove(d / "shader" / "fp.txt"); }, "",
     "Cannot open file shader/fp.txt.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::Complete},
    {"fragment program does not compile",
     [](const fs::path& d) {
       WriteFile(d / "shader" / "fp.txt", "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n");
     },
     "", "shader/fp.txt->", true, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::Complete},
    {"font image missing", [](const fs::path& d) { fs::remove(d / "font.tga"); }, "",
     "File not found  - font.tga", false, "TGA Texture", MessageIcon::None, true, false,
     FontAfter::WithoutTexture},
    {"font widths missing", [](const fs::path& d) { fs::remove(d / "font.fnt"); }, "", nullptr,
     false, nullptr, MessageIcon::None, true, false, FontAfter::FullCells},
    {"font widths short",
     [](const fs::path& d) { WriteFile(d / "font.fnt", std::string(100, '\x08')); }, "",
     "Read beyond end of file.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::NotMade},
    // Names that are no plain file: each is answered at once, as a file that
    // is missing or cannot be opened is; none may block start-up or be read
    // without end.
    {"vertex program is a FIFO", replacedBy(fixtures::Hostile::Fifo, "shader/vp.txt"), "",
     "Cannot open file shader/vp.txt.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::Complete},
    {"fragment program links to /dev/zero",
     replacedBy(fixtures::Hostile::DevZeroLink, "shader/fp.txt"), "",
     "Cannot open file shader/fp.txt.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::Complete},
    {"font widths are a FIFO", replacedBy(fixtures::Hostile::Fifo, "font.fnt"), "", nullptr, false,
     nullptr, MessageIcon::None, true, false, FontAfter::FullCells},
    {"font widths cannot be read", replacedBy(fixtures::Hostile::UnreadableLink, "font.fnt"), "",
     "I/O error 5: Input/output error.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::NotMade},
    // Shorter than its header, the font image raises the I/O error instead
    // of showing its reader's box, and the font is not made.
    {"font image shorter than its header",
     [](const fs::path& d) { WriteFile(d / "font.tga", std::string(10, '\0')); }, "",
     "Read beyond end of file.", false, "Nubivent Demo", MessageIcon::Error, false, false,
     FontAfter::NotMade},
    // ENOTDIR is 20 on Linux; the text is strerror's.
    {"executable folder cannot be entered", nullptr, "", "I/O error 20: Not a directory.", false,
     "Nubivent Demo", MessageIcon::Error, false, false, FontAfter::NotMade},
    {"fragment program extension missing", [](const fs::path&) {},
     "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program",
     "None of the needed renderpaths is supported by your hardware!\rExiting app.", false, "Error",
     MessageIcon::Error, false, true, FontAfter::NotMade},
};

class FailurePath : public FormTest, public ::testing::WithParamInterface<FailureCase> {
protected:
  // The folder the program will be started from: the data copy, or for the
  // folder that cannot be entered a plain file in its place (root may enter
  // any folder).
  fs::path Prepare()
  {
    const FailureCase& c = GetParam();
    if (!c.prepare) {
      const fs::path notAFolder = DataDir() / "not-a-folder";
      WriteFile(notAFolder, "plain file\n");
      return notAFolder;
    }
    c.prepare(DataDir());
    return DataDir();
  }

  void SetEnvironment(bool on)
  {
    const std::string setting = GetParam().environment;
    if (setting.empty())
      return;
    const std::string name = setting.substr(0, setting.find('='));
    if (on)
      setenv(name.c_str(), setting.substr(name.size() + 1).c_str(), 1);
    else
      unsetenv(name.c_str());
  }

  // What the driver said about the last program it was given. Mesa keeps the
  // text until the next program arrives, and start-up stopped right after.
  std::string LastProgramError(TGLForm& glForm)
  {
    if (QOpenGLContext::currentContext() != glForm.RC())
      glForm.RC()->makeCurrent(&glForm);
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    return text != nullptr ? text : "";
  }
};

} // namespace

TEST_P(FailurePath, ShowsItsBoxAndLeavesTheFormAsItShould)
{
  const FailureCase& c = GetParam();
  Application().SetExeDirOverride(Prepare().string());
  SetEnvironment(true);
  TGLForm& glForm = c.terminated ? CreateForm() : MakeForm();
  SetEnvironment(false);

  if (c.text == nullptr) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    std::string expected = c.text;
    if (c.driverError) {
      const std::string driverText = LastProgramError(glForm);
      EXPECT_FALSE(driverText.empty()) << "the driver accepted the broken program";
      expected = ExceptionBoxText(expected + driverText);
    }
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].icon, c.icon);
  }
  EXPECT_EQ(glForm.Running, c.running);
  // Frames never run over a sky mesh start-up did not finish.
  EXPECT_EQ(glForm.Running, glForm.Scene.SkyBox != nullptr);
  EXPECT_EQ(Application().Terminated(), c.terminated);

  switch (c.font) {
  case FontAfter::NotMade:
    EXPECT_FALSE(glForm.Scene.TexFont);
    break;
  case FontAfter::Complete:
  case FontAfter::WithoutTexture:
    ASSERT_TRUE(glForm.Scene.TexFont);
    EXPECT_EQ(glForm.Scene.TexFont->Texture != 0, c.font == FontAfter::Complete);
    break;
  case FontAfter::FullCells:
    ASSERT_TRUE(glForm.Scene.TexFont);
    EXPECT_NE(glForm.Scene.TexFont->Texture, 0u);
    for (std::uint8_t width : glForm.Scene.TexFont->CharWidth)
      EXPECT_EQ(width, 16);
    break;
  }

  if (c.terminated)
    return;
  // An idle form draws nothing: its clock does not move.
  const double before = glForm.TimerSystem.TotalTime;
  DrawFrame();
  EXPECT_EQ(glForm.TimerSystem.TotalTime != before, c.running);
  ASSERT_TRUE(glForm.isVisible());
  QTest::keyClick(&glForm, Qt::Key_Escape);
  EXPECT_FALSE(glForm.isVisible());
}

// The real executable, copied into the prepared folder: the box is
// dismissed and seen to go, then Escape ends it (or it ends by itself) with
// status 0. The frame probe tells whether the frame loop presented a frame.
class FailurePathProgram : public FailurePath {};

TEST_P(FailurePathProgram, RealProgramEndsWithStatusZero)
{
  const FailureCase& c = GetParam();
  Prepare();
  const fs::path executable = DataDir() / "nubivent";
  fs::copy_file(ProgramUnderTest(), executable);
  const QString report = QString::fromStdString((DataDir() / "frames").string());
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const std::string setting = c.environment;
  if (!setting.empty()) {
    const std::string name = setting.substr(0, setting.find('='));
    environment.insert(QString::fromStdString(name),
                       QString::fromStdString(setting.substr(name.size() + 1)));
  }
  environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith(NUBIVENT_FRAME_PROBE)));
  environment.insert("NUBIVENT_PROBE_FRAMES", "1");
  environment.insert("NUBIVENT_PROBE_REPORT", report);
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(executable.string()), QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  if (c.caption != nullptr) {
    const QString title = QStringLiteral("^%1$").arg(QString::fromLatin1(c.caption));
    ASSERT_TRUE(SendKeysToWindow(title, {"Return"}, true))
        << "no box titled " << c.caption << ", or it did not close";
  }
  if (c.running) {
    // Escape before the first frame would end a running form that never
    // presented one; on a busy machine the first frame can take seconds.
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(report) && !deadline.hasExpired() && program.state() == QProcess::Running)
      QTest::qWait(20);
  }
  if (!c.terminated) {
    ASSERT_TRUE(SendKeysToWindow("^ Nubivent Demo$", {"Escape"}));
  }
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  // A form whose start-up failed still shows its panels; only a running one
  // is known to present frames, and one that ended at once presents none.
  if (c.running) {
    EXPECT_TRUE(QFile::exists(report)) << "no frame was presented";
  }
  if (c.terminated) {
    EXPECT_FALSE(QFile::exists(report)) << "a frame was presented";
  }
}

namespace {

std::string caseName(const ::testing::TestParamInfo<FailureCase>& param)
{
  std::string name = param.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

// The real program runs from the folder that holds it, so the row whose
// folder cannot be entered (a plain file in its place) has no program to
// run: even root enters any folder a running program lies in.
std::vector<FailureCase> programCases()
{
  std::vector<FailureCase> cases;
  for (const FailureCase& c : kCases)
    if (c.prepare)
      cases.push_back(c);
  return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(StartUp, FailurePath, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(StartUp, FailurePathProgram, ::testing::ValuesIn(programCases()),
                         caseName);

// The program's folder comes from the kernel's record of the running
// executable, as bytes, so it is found whatever its name is: here names
// that are no valid text in the C locale or in UTF-8.
TEST(Executable, RunsFromAFolderWhoseNameIsNotText)
{
  for (const char* name : {"\xFF\xFE", "caf\xE9"}) {
    SCOPED_TRACE(testing::Message() << "folder of " << std::strlen(name) << " bytes");
    QTemporaryDir top;
    const fs::path folder = fs::path(top.path().toStdString()) / name;
    fs::copy(NUBIVENT_DATA_DIR, folder, fs::copy_options::recursive);
    fs::copy_file(ProgramUnderTest(), folder / "nubivent");
    const std::string report = top.path().toStdString() + "/frames";
    // A start-up error would wait in its box, so the deadline ends that case.
    const fixtures::ChildRun run = fixtures::RunProgram(
        {(folder / "nubivent").string(), "--frames", "3"},
        {"LANG=C", "LC_ALL=C", "LD_PRELOAD=" + PreloadWith(NUBIVENT_FRAME_PROBE),
         "NUBIVENT_PROBE_FRAMES=1", "NUBIVENT_PROBE_REPORT=" + report},
        30);
    EXPECT_FALSE(run.TimedOut()) << run.Output;
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_TRUE(fs::exists(report)) << "no frame was presented: " << run.Output;
  }
}
