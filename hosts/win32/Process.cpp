#include "hosts/win32/Process.h"

#include "hosts/win32/Console.h"
#include "hosts/win32/Dpi.h"
#include "os/FrameHeap.h"

#include <float.h>

#include <clocale>

void PrepareProcess()
{
  // Floating-point traps masked and rounding to nearest before anything
  // else runs; nothing turns them on again (a driver that changes the
  // control word does so for its own calls).
  unsigned int control = 0;
  _controlfp_s(&control, _MCW_EM | _RC_NEAR, _MCW_EM | _MCW_RC);
  KeepHeapForFrames();
  // Numbers as the user's regional settings write them (the heads-up text's
  // decimal separator), as the Linux toolkit takes them from the
  // environment.
  std::setlocale(LC_NUMERIC, "");
  UseParentConsoleWhereNoOutputIsGiven();
  // Before any window: the window is laid out at its monitor's scale.
  BecomeDpiAware();
}
