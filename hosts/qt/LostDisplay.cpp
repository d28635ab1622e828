#include "hosts/qt/LostDisplay.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Kept apart from the Qt code: the X11 headers define macros (None, KeyPress,
// Bool) that clash with Qt's names, so they come last.
#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kLostDisplayStatus = 1;

// More than one thread meets the loss, often at once: the toolkit's event
// reader, the GUI thread at its next request or swap, Xlib under the driver.
// The first to come says so and ends the program; the others wait here for
// that end, so that the line is said once.
[[noreturn]] void endWithLine(const char* line)
{
  static std::once_flag said;
  std::call_once(said, [line] {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    _exit(kLostDisplayStatus);
  });
  _exit(kLostDisplayStatus);
}

[[noreturn]] int lostX11Display(Display* display)
{
  const QByteArray line = "nubivent: lost the connection to the X display " +
                          QByteArray(display != nullptr ? DisplayString(display) : "");
  endWithLine(line.constData());
}

// Qt's message handler is one plain function for the whole process, so the
// one it replaced is kept where this one finds it.
QtMessageHandler previousHandler = nullptr;

// The toolkit's platform plugins say "The Wayland connection broke ...",
// "The Wayland connection experienced a fatal error: REASON" or "The X11
// connection broke (error N) ..." and then exit. On X11 the toolkit's event
// reader and Xlib race to see the loss first; either way the line is ours.
void toolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  const QLatin1String waylandBroke("The Wayland connection broke");
  const QLatin1String waylandFatal("The Wayland connection experienced a fatal error: ");
  const QLatin1String x11Broke("The X11 connection broke");
  QByteArray line;
  if (message.startsWith(waylandBroke) || message.startsWith(waylandFatal)) {
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
      display = "wayland-0";
    line = "nubivent: lost the connection to the Wayland display " + display;
    if (message.startsWith(waylandFatal))
      line += ": " + message.mid(waylandFatal.size()).toLocal8Bit();
  } else if (message.startsWith(x11Broke)) {
    line = "nubivent: lost the connection to the X display " + qgetenv("DISPLAY");
  }
  if (!line.isEmpty())
    endWithLine(line.constData());
  if (previousHandler != nullptr)
    previousHandler(type, context, message);
}

} // namespace

void EndOnLostDisplay(const QString& platformName)
{
  if (platformName == QLatin1String("xcb"))
    XSetIOErrorHandler(lostX11Display);
  if (platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland")))
    previousHandler = qInstallMessageHandler(toolkitMessage);
}
