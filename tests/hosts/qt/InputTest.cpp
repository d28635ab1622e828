// The keys on the real form: models, cloud scales, camera tilt and Escape.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/HudText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <string>

namespace {

class InputTest : public FormTest {};

// A key-down as the window system delivers it; auto-repeat marks the events
// of a key that is held.
void sendKeyDown(QObject* target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                 bool autoRepeat = false, const QString& text = {})
{
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
  QCoreApplication::sendEvent(target, &press);
}

// Runs xdotool on this display while the form keeps handling its events, so
// that what it types arrives as real X input.
bool runXdotool(const QStringList& arguments)
{
  QProcess xdotool;
  xdotool.start("xdotool", arguments);
  if (!xdotool.waitForStarted(10000))
    return false;
  QElapsedTimer waited;
  waited.start();
  while (xdotool.state() != QProcess::NotRunning && waited.elapsed() < 20000)
    QTest::qWait(10);
  return xdotool.state() == QProcess::NotRunning && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

TEST_F(InputTest, PlusCyclesThroughTheThreeModelsFromEitherKeyboard)
{
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  // The plus of the main keyboard is a shifted key on most layouts.
  const Case cases[] = {
      {"main keyboard", Qt::Key_Plus, Qt::NoModifier},
      {"main keyboard, shifted", Qt::Key_Plus, Qt::ShiftModifier},
      {"keypad", Qt::Key_Plus, Qt::KeypadModifier},
  };
  TGLForm& glForm = MakeForm();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    [&] {
      ASSERT_EQ(glForm.Scene.ModelIndex, 0);
      for (const int expected : {1, 2, 0}) {
        QTest::keyClick(&glForm, row.key, row.modifiers);
        EXPECT_EQ(glForm.Scene.ModelIndex, expected);
      }
    }();
  }
}

TEST_F(InputTest, NumberKeysStepTheCloudScalesAsTheHudShowsThem)
{
  // Each press steps by 0.1 in double and stores the result as a float; the
  // texts are those stored floats with 15 significant digits.
  struct Case {
    const char* name;
    const char* keys;
    const char* line4;
    const char* line5;
  };
  const Case cases[] = {
      {"21 presses of 1 pass zero", "111111111111111111111", "Skyscale1: -4.30643552817855E-7",
       "Skyscale2: -2.96000003814697"},
      // 2.099999904632568359375 + 0.1 rounds to 2.19999980926513671875
      {"2 raises the first", "2", "Skyscale1: 2.19999980926514", "Skyscale2: -2.96000003814697"},
      {"2 then 1 comes back", "21", "Skyscale1: 2.09999990463257", "Skyscale2: -2.96000003814697"},
      // -2.96000003814697265625 - 0.1 rounds to -3.059999942779541015625
      {"3 lowers the second", "3", "Skyscale1: 2.09999990463257", "Skyscale2: -3.05999994277954"},
      {"one press of 4", "4", "Skyscale1: 2.09999990463257", "Skyscale2: -2.8600001335144"},
  };
  TGLForm& glForm = MakeForm();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    glForm.Scene.SkyScale1 = 2.1f;
    glForm.Scene.SkyScale2 = -2.96f;
    for (const char* key = row.keys; *key != '\0'; ++key)
      QTest::keyClick(&glForm, *key);
    const auto lines = HudLines(0, glForm.Scene.SkyScale1, glForm.Scene.SkyScale2);
    EXPECT_EQ(lines[3], row.line4);
    EXPECT_EQ(lines[4], row.line5);
  }
}

TEST_F(InputTest, OtherKeysChangeNothing)
{
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  const Case cases[] = {
      {"minus", Qt::Key_Minus, Qt::NoModifier, "-"},
      {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, "-"},
      {"digit 0", Qt::Key_0, Qt::NoModifier, "0"},
      {"digit 5", Qt::Key_5, Qt::NoModifier, "5"},
      {"equals, the unshifted plus key", Qt::Key_Equal, Qt::NoModifier, "="},
      {"letter", Qt::Key_A, Qt::NoModifier, "a"},
      {"arrow up", Qt::Key_Up, Qt::NoModifier, ""},
      {"home", Qt::Key_Home, Qt::NoModifier, ""},
      {"function key", Qt::Key_F1, Qt::NoModifier, ""},
  };
  TGLForm& glForm = MakeForm();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    sendKeyDown(&glForm, row.key, row.modifiers, false, QString::fromLatin1(row.text));
    EXPECT_EQ(glForm.Scene.ModelIndex, 0);
    EXPECT_EQ(glForm.Scene.SkyScale1, 2.1f);
    EXPECT_EQ(glForm.Scene.SkyScale2, -2.96f);
    EXPECT_EQ(glForm.Scene.ViewAngle, 45.0f);
    EXPECT_TRUE(glForm.isVisible());
  }
}

TEST_F(InputTest, HeldPageDownTurnsPast90AndPast360)
{
  TGLForm& glForm = MakeForm();
  // One key-down, then the auto-repeats of the held key; each one steps 5
  // degrees from 45, without a bound.
  sendKeyDown(&glForm, Qt::Key_PageDown, Qt::NoModifier);
  int events = 1;
  struct Checkpoint {
    const char* name;
    int events;
    float angle;
  };
  const Checkpoint checkpoints[] = {
      {"straight down", 9, 90.0f},
      {"past 90", 10, 95.0f},
      {"a full turn", 63, 360.0f},
      {"past 360", 64, 365.0f},
      {"on into the second turn", 80, 445.0f},
  };
  for (const Checkpoint& point : checkpoints) {
    SCOPED_TRACE(point.name);
    for (; events < point.events; ++events)
      sendKeyDown(&glForm, Qt::Key_PageDown, Qt::NoModifier, true);
    EXPECT_EQ(glForm.Scene.ViewAngle, point.angle);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&glForm, &release);
  EXPECT_EQ(glForm.Scene.ViewAngle, 445.0f);
}

TEST_F(InputTest, ShiftAndControlDoNotChangeThePageKeys)
{
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    float angle;
  };
  const Case cases[] = {
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 40.0f},
      {"Shift Page Up", Qt::Key_PageUp, Qt::ShiftModifier, 40.0f},
      {"Control Page Up", Qt::Key_PageUp, Qt::ControlModifier, 40.0f},
      {"Shift Control Page Up", Qt::Key_PageUp, Qt::ShiftModifier | Qt::ControlModifier, 40.0f},
      {"Shift Page Down", Qt::Key_PageDown, Qt::ShiftModifier, 50.0f},
      {"Control Page Down", Qt::Key_PageDown, Qt::ControlModifier, 50.0f},
  };
  TGLForm& glForm = MakeForm();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    glForm.Scene.ViewAngle = 45;
    QTest::keyClick(&glForm, row.key, row.modifiers);
    EXPECT_EQ(glForm.Scene.ViewAngle, row.angle);
    EXPECT_EQ(glForm.Scene.ModelIndex, 0);
    EXPECT_EQ(glForm.Scene.SkyScale1, 2.1f);
  }
}

// Real X input: the pointer clicks the image, then keys are typed wherever the
// window system sends them; the form must still see every one.
TEST_F(InputTest, KeysWorkAfterAClickOnTheImage)
{
  TGLForm& glForm = MakeForm();
  const QString windowId = QString::number(glForm.winId());
  ASSERT_TRUE(runXdotool({"mousemove", "--window", windowId, "200", "150", "click", "1"}));
  QTest::qWait(100);
  ASSERT_TRUE(runXdotool({"key", "--delay", "20", "4", "KP_Add", "plus", "Next"}));
  QTest::qWait(200);
  EXPECT_EQ(HudLines(0, glForm.Scene.SkyScale1, glForm.Scene.SkyScale2)[4],
            "Skyscale2: -2.8600001335144");
  EXPECT_EQ(glForm.Scene.ModelIndex, 2); // keypad plus, then the main keyboard's
  EXPECT_EQ(glForm.Scene.ViewAngle, 50.0f);
  EXPECT_EQ(glForm.Scene.SkyScale1, 2.1f);
}

TEST_F(InputTest, EscapeClosesTheForm)
{
  TGLForm& glForm = MakeForm();
  ASSERT_TRUE(glForm.isVisible());
  QTest::keyClick(&glForm, Qt::Key_Escape);
  QTest::qWait(50);
  EXPECT_FALSE(glForm.isVisible());
  EXPECT_TRUE(boxes.empty());
}

} // namespace
