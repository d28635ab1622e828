#pragma once
// Drives the real main form: a private copy of the data folder as its
// executable folder, message boxes and the colour picker recorded, frames
// drawn on demand and read back from the screen.
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/FormMain.h"
#include "shell/TimerUnit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RecordedBox {
  std::string text;
  std::string caption;
  MessageIcon icon;
};

struct RecordedPick {
  std::uint32_t initial;
  std::string title;
};

class FormTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The data folder the form will use as its executable folder.
  std::filesystem::path DataDir() const { return dataDir; }
  // Creates the form, which runs its start-up, without showing it.
  TGLForm& CreateForm();
  // Creates the form, shows it and waits until its GL window is on screen.
  TGLForm& MakeForm();
  // One frame through the form's own frame routine, then presented.
  void DrawFrame();
  // The form's client area as it is on screen.
  QImage Grab() const;
  // Processes events for a while (the frame loop runs meanwhile).
  static void Pump(int milliseconds);

  std::vector<RecordedBox> boxes;
  std::vector<RecordedPick> picks;
  // What the recording picker answers; nullopt is a cancel.
  std::optional<std::uint32_t> pickAnswer;

  std::unique_ptr<TGLForm> form;

private:
  QTemporaryDir temporary;
  std::filesystem::path dataDir;
  std::filesystem::path startDir;
  SteadyClock clock;
  std::unique_ptr<TTimerSystem> timer;
  MessageBoxFunction previousBox;
  PickColourFunction previousPick;
};

// Waits for a visible window of another process whose title matches the
// pattern, focuses it and types the keys (xdotool key names).
bool SendKeysToWindow(const QString& titlePattern, const QStringList& keys);

// The channels of a pixel within tolerance of an expected colour.
::testing::AssertionResult ColourNear(QRgb actual, int red, int green, int blue, int tolerance = 2);
