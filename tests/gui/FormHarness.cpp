#include "tests/gui/FormHarness.h"

#include "shell/GLWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdlib>

void FormTest::SetUp()
{
  ASSERT_TRUE(temporary.isValid());
  startDir = std::filesystem::current_path();
  dataDir = std::filesystem::path(temporary.path().toStdString()) / "app";
  std::filesystem::copy(NUBIVENT_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
  Application().SetExeDirOverride(dataDir.string());
  previousBox = SetMessageBoxFunction(
      [this](const std::string& text, const std::string& caption, MessageIcon icon) {
        boxes.push_back({text, caption, icon});
      });
  previousPick = SetPickColourFunction([this](std::uint32_t initial, const std::string& title) {
    picks.push_back({initial, title});
    return pickAnswer;
  });
  timer = std::make_unique<TTimerSystem>(clock);
}

void FormTest::TearDown()
{
  form.reset();
  SetMessageBoxFunction(previousBox);
  SetPickColourFunction(previousPick);
  std::filesystem::current_path(startDir);
}

TGLForm& FormTest::CreateForm()
{
  form = std::make_unique<TGLForm>(*timer);
  return *form;
}

TGLForm& FormTest::MakeForm()
{
  CreateForm();
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QElapsedTimer waited;
  waited.start();
  while (!form->GLWindow()->isExposed() && waited.elapsed() < 5000)
    Pump(10);
  return *form;
}

void FormTest::DrawFrame()
{
  bool done = true;
  form->ApplicationEventsIdle(done);
  Pump(50);
}

QImage FormTest::Grab() const
{
  QCoreApplication::processEvents();
  return form->screen()->grabWindow(form->winId()).toImage();
}

void FormTest::Pump(int milliseconds)
{
  QTest::qWait(milliseconds);
}

::testing::AssertionResult ColourNear(QRgb actual, int red, int green, int blue, int tolerance)
{
  if (std::abs(qRed(actual) - red) <= tolerance && std::abs(qGreen(actual) - green) <= tolerance &&
      std::abs(qBlue(actual) - blue) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << qRed(actual) << ", " << qGreen(actual) << ", " << qBlue(actual)
         << ") is not within " << tolerance << " of (" << red << ", " << green << ", " << blue << ")";
}

// Waits for a visible window whose title matches, then types keys into it.
// The window may be gone before xdotool is done with it, so only finding it
// counts; whether the keys worked shows in what the program does next.
bool SendKeysToWindow(const QString& titlePattern, const QStringList& keys)
{
  QProcess search;
  search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", titlePattern});
  if (!search.waitForFinished(20000) || search.exitCode() != 0)
    return false;
  const QString window = QString::fromLocal8Bit(search.readAllStandardOutput()).split('\n').first();
  QProcess type;
  type.start("xdotool", QStringList{"windowfocus", "--sync", window, "key"} + keys);
  type.waitForFinished(20000);
  return true;
}

