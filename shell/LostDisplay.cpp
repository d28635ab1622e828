#include "shell/LostDisplay.h"

// Kept apart from the Qt code: the X11 headers define macros (None, KeyPress,
// Bool) that clash with Qt's names.
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] int lostDisplay(Display* display)
{
  std::fprintf(stderr, "nubivent: lost the connection to the X display %s\n",
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  _exit(1);
}

} // namespace

void EndOnLostX11Display()
{
  XSetIOErrorHandler(lostDisplay);
}
