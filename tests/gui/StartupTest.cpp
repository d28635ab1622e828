// Start-up, layout, frame loop and shutdown of the real form.
#include "tests/gui/FormHarness.h"

#include "platform/Errors.h"
#include "shell/ColourPanel.h"
#include "shell/GLWindow.h"

#include <QFrame>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// Checks start-up from two sides: the fixture tests build the form inside the test process and
// inspect its state, recorded boxes and pixels, while the Executable tests launch the built
// program and judge it by its windows and exit status. Creating the form runs its start-up, so
// each condition a test imposes is set up before CreateForm or MakeForm. Pixel checks call
// DrawFrame before Grab, because Grab reads only what is already on screen.
constexpr int kVisibleRows = 600;

} // namespace

TEST_F(FormTest, OpensWithTheLayoutAndColoursOfItsDescription)
{
  TGLForm& glForm = MakeForm();
  EXPECT_EQ(glForm.windowTitle(), QStringLiteral(" Nubivent Demo"));
  EXPECT_EQ(glForm.size(), QSize(800, 680));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(glForm.Running);
  EXPECT_EQ(glForm.Col1Panel->Caption(), QStringLiteral("Colour 1"));
  EXPECT_EQ(glForm.Col2Panel->Caption(), QStringLiteral("Colour 2"));
  EXPECT_EQ(glForm.BakPanel->Caption(), QStringLiteral("Background"));
  // Colours are packed with blue in the high byte and red in the low one: 0xAE8066 is red 102,
  // green 128, blue 174, the triple probed below.
  EXPECT_EQ(glForm.Col1Panel->Color(), 0xE2E2E2u);
  EXPECT_EQ(glForm.Col2Panel->Color(), 0xE1FFFFu);
  EXPECT_EQ(glForm.BakPanel->Color(), 0xAE8066u);

  DrawFrame();
  const QImage image = Grab();
  // The probes use fixed rows, so they mean something only at this height: 600 image rows, 41 of
  // BakPanel and 39 of Panel1 make 680.
  ASSERT_EQ(image.height(), 680);
  struct Probe {
    const char* name;
    int x, y;
    int red, green, blue;
  };
  // The probes at columns 398 and 402 sit on either side of the border at 400, so a panel that is
  // too narrow or misplaced shows up.
  const Probe probes[] = {
      {"BakPanel top", 30, 601, 102, 128, 174},
      {"BakPanel bottom", 770, 639, 102, 128, 174},
      {"Col1Panel", 30, 660, 226, 226, 226},
      {"Col1Panel right end", 398, 660, 226, 226, 226},
      {"Col2Panel left end", 402, 660, 255, 255, 225},
      {"Col2Panel", 770, 660, 255, 255, 225},
      // Corners of the image, well outside the sky mesh.
      {"image bottom left", 5, kVisibleRows - 5, 102, 128, 174},
      {"image bottom right", 795, kVisibleRows - 5, 102, 128, 174},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(ColourNear(image.pixel(p.x, p.y), p.red, p.green, p.blue));
  }
}

TEST_F(FormTest, WiderFormKeepsTheColourPanelsAtTheirEdges)
{
  TGLForm& glForm = MakeForm();
  glForm.move(0, 0); // the whole form on the 1280-wide screen
  glForm.resize(1100, 700);
  // Lets the resize reach the child widgets before their geometry is read.
  Pump(100);
  EXPECT_EQ(glForm.Col1Panel->geometry(), QRect(0, 0, 400, 39));
  // Positions are relative to the parent, hence row 0 inside Panel1. The right panel keeps its
  // width of 400 and starts at 1100 - 400 = 700, leaving columns 400 to 699 uncovered.
  EXPECT_EQ(glForm.Col2Panel->geometry(), QRect(700, 0, 400, 39));
  EXPECT_EQ(glForm.Panel1->geometry(), QRect(0, 661, 1100, 39));
  EXPECT_EQ(glForm.BakPanel->geometry(), QRect(0, 620, 1100, 41));
  EXPECT_EQ(glForm.GLArea()->geometry(), QRect(0, 0, 1100, 620));

  DrawFrame();
  const QImage image = Grab();
  EXPECT_TRUE(ColourNear(image.pixel(30, 680), 226, 226, 226));
  EXPECT_TRUE(ColourNear(image.pixel(1070, 680), 255, 255, 225));
  // Between them Panel1 itself shows, in neither panel's colour.
  const QRgb between = image.pixel(550, 680);
  EXPECT_FALSE(ColourNear(between, 226, 226, 226));
  EXPECT_FALSE(ColourNear(between, 255, 255, 225));
  EXPECT_TRUE(ColourNear(image.pixel(5, 615), 102, 128, 174));
}

TEST_F(FormTest, MissingFragmentProgramExtensionEndsStartUpWithTheRenderpathDialog)
{
  // The leading minus makes Mesa hide the extension. The variable belongs to the whole test
  // process, so it is removed right after start-up to keep it from later tests.
  setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_program", 1);
  CreateForm();
  unsetenv("MESA_EXTENSION_OVERRIDE");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "None of the needed renderpaths is supported by your hardware!\rExiting app.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(form->Running);
}

TEST_F(FormTest, DataFolderThatCannotBeEnteredLeavesTheWindowIdle)
{
  // Root may enter any folder, so the folder is a plain file instead.
  const std::filesystem::path notAFolder = DataDir() / "not-a-folder";
  std::ofstream(notAFolder) << "plain file\n";
  // Must precede MakeForm, whose start-up enters this folder; entering a plain file fails with
  // ENOTDIR, the error expected in the box.
  Application().SetExeDirOverride(notAFolder.string());
  TGLForm& glForm = MakeForm();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ExceptionBoxText(InOutErrorMessage(ENOTDIR)));
  EXPECT_EQ(boxes[0].caption, "Nubivent Demo");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  EXPECT_FALSE(glForm.Running);
  // Unlike the missing extension, this failure does not end the application.
  EXPECT_FALSE(Application().Terminated());
  // The idle routine draws nothing without a finished start-up.
  const double before = glForm.TimerSystem.TotalTime;
  Pump(200);
  bool done = true;
  glForm.ApplicationEventsIdle(done);
  EXPECT_TRUE(done);
  EXPECT_EQ(glForm.TimerSystem.TotalTime, before);
  // The window still answers: Escape closes it.
  QTest::keyClick(&glForm, Qt::Key_Escape);
  EXPECT_FALSE(glForm.isVisible());
}

TEST_F(FormTest, FindsItsDataFromAnotherWorkingDirectory)
{
  QTemporaryDir elsewhere;
  std::filesystem::current_path(elsewhere.path().toStdString());
  TGLForm& glForm = MakeForm();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(glForm.Running);
  // The working directory is reported with symbolic links resolved, so the expected path is made
  // canonical too.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(DataDir()));
}

TEST_F(FormTest, FramesRunBackToBackAndMeasureTheirTime)
{
  TGLForm& glForm = MakeForm();
  Pump(500);
  // Half a second of frames closes slots, so the rate shows.
  EXPECT_GT(glForm.TimerSystem.TotalTime, 0.0);
  EXPECT_GT(glForm.TimerSystem.GetFPS(), 0);
}

// The real executable: started from another folder it finds its data, and
// Escape ends it with status 0.
TEST(Executable, EscapeEndsTheProgramWithStatusZero)
{
  QTemporaryDir elsewhere;
  QProcess program;
  program.setWorkingDirectory(elsewhere.path());
  program.start(NUBIVENT_EXE, QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  // The anchored pattern includes the title's leading space, so an error box captioned "Nubivent
  // Demo" would not match.
  ASSERT_TRUE(SendKeysToWindow("^ Nubivent Demo$", {"Escape"}));
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(Executable, MissingExtensionShowsTheDialogAndEndsWithoutAFrame)
{
  QProcess program;
  // Starts from a copy of the current environment, since the set given to the child replaces the
  // inherited one and it still needs its display settings.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_program");
  program.setProcessEnvironment(environment);
  program.start(NUBIVENT_EXE, QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Return dismisses the error box, which the program waits on before it can finish.
  ASSERT_TRUE(SendKeysToWindow("^Error$", {"Return"}));
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  // A start-up refused for want of the extension still exits with 0, so the status alone does not
  // reveal it.
  EXPECT_EQ(program.exitCode(), 0);
}
