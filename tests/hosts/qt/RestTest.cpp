// Frames run only while the image can be seen, and start again when it can.
// The frame timer reads its clock once a frame, so the clock's reads count
// the frames drawn and presented.
#include "tests/hosts/qt/FormHarness.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

class RestTest : public FormTest {
protected:
  // The frames drawn over a while of the event loop running.
  std::uint64_t FramesOver(int milliseconds)
  {
    const std::uint64_t before = clock.Reads();
    Pump(milliseconds);
    return clock.Reads() - before;
  }

  static bool xdotool(const QStringList& arguments)
  {
    QProcess tool;
    tool.start("xdotool", arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
  }

  // Waits, with the event loop running, until the frames are as wanted.
  bool FramesBecome(bool running)
  {
    QElapsedTimer waited;
    waited.start();
    while (form->FramesRunning() != running && waited.elapsed() < 5000)
      Pump(10);
    return form->FramesRunning() == running;
  }
};

} // namespace

// As a window manager does for a window on another workspace.
TEST_F(RestTest, FramesStopWhileTheWindowIsUnmappedAndResumeWhenMapped)
{
  if (!OnX11())
    GTEST_SKIP() << "unmapping is X11's";
  TGLForm& glForm = MakeForm();
  ASSERT_GT(FramesOver(200), 0u);
  const QString id = QString::number(glForm.winId());
  ASSERT_TRUE(xdotool({"windowunmap", "--sync", id}));
  ASSERT_TRUE(FramesBecome(false));
  EXPECT_EQ(FramesOver(300), 0u);
  ASSERT_TRUE(xdotool({"windowmap", "--sync", id}));
  ASSERT_TRUE(FramesBecome(true));
  EXPECT_GT(FramesOver(200), 0u);
}

TEST_F(RestTest, FramesStopWhileAnotherWindowCoversTheFormWhollyAndResumeWhenItGoes)
{
  if (!OnX11())
    GTEST_SKIP() << "only X11 reports a window covered";
  TGLForm& glForm = MakeForm();
  ASSERT_GT(FramesOver(200), 0u);
  QWindow cover;
  cover.setGeometry(glForm.geometry().adjusted(-10, -10, 10, 10));
  cover.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  ASSERT_TRUE(FramesBecome(false));
  EXPECT_EQ(FramesOver(300), 0u);

  // Half covered, the image can still be seen.
  cover.setGeometry(glForm.geometry().adjusted(glForm.width() / 2, 0, 10, 10));
  ASSERT_TRUE(FramesBecome(true));
  EXPECT_GT(FramesOver(200), 0u);
  cover.hide();
  EXPECT_GT(FramesOver(200), 0u);
  // What the cover hid is presented again, the panels included.
  const ClientLayout layout = glForm.Layout();
  const QImage shown = Shown();
  EXPECT_TRUE(
      ColourAt(shown, layout.Col2Panel.X + 20, layout.Col2Panel.Y + 10, glForm.Col2Panel->Color()));
  EXPECT_TRUE(
      ColourAt(shown, layout.BakPanel.X + 20, layout.BakPanel.Y + 10, glForm.BakPanel->Color()));
}

// A Wayland compositor stops a hidden window's frame callbacks; the toolkit
// then reports the window unexposed.
TEST_F(RestTest, FramesStopWhileTheWindowIsMinimised)
{
  if (OnX11())
    GTEST_SKIP() << "on X11 a window manager minimises by unmapping, and the test server has none";
  TGLForm& glForm = MakeForm();
  ASSERT_GT(FramesOver(200), 0u);
  glForm.showMinimized();
  ASSERT_TRUE(FramesBecome(false));
  EXPECT_EQ(FramesOver(300), 0u);
}
