// Nubivent Demo: animated procedural clouds.
#include "platform/Application.h"
#include "platform/Clock.h"
#include "shell/FormMain.h"
#include "shell/FrameHeap.h"
#include "shell/LostDisplay.h"
#include "shell/TimerUnit.h"
#include "shell/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>

#include <optional>

int main(int argc, char* argv[])
{
  // Linux starts with floating-point traps masked and rounding to nearest;
  // nothing here turns them on.
  KeepHeapForFrames();

  // The frame timer starts now, so the first frame measures all of start-up.
  static const SteadyClock clock;
  TTimerSystem TimerSystem(clock);

  std::optional<WindowSystemStart> starting(std::in_place);
  QApplication application(argc, argv);
  starting.reset();
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    EndOnLostX11Display();
  QApplication::setApplicationName(TApplication::kTitle);

  // Creating the form runs its start-up.
  TGLForm GLForm(TimerSystem);

  int status = 0;
  if (!Application().Terminated()) {
    GLForm.show();
    status = QApplication::exec();
  }
  // Leaving scope destroys the form, which runs its shutdown.
  return status;
}
