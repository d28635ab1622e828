#include "shell/LostDisplay.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Kept apart from the Qt code: the X11 headers define macros (None, KeyPress,
// Bool) that clash with Qt's names, so they come last.
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kLostDisplayStatus = 1;

[[noreturn]] int lostX11Display(Display* display)
{
  std::fprintf(stderr, "nubivent: lost the connection to the X display %s\n",
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  _exit(kLostDisplayStatus);
}

// Qt's message handler is one plain function for the whole process, so the
// one it replaced is kept where this one finds it.
QtMessageHandler previousHandler = nullptr;

// The Wayland plugin says "The Wayland connection broke ..." or "The Wayland
// connection experienced a fatal error: REASON" and then exits.
void waylandMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  const QLatin1String broke("The Wayland connection broke");
  const QLatin1String fatal("The Wayland connection experienced a fatal error: ");
  if (message.startsWith(broke) || message.startsWith(fatal)) {
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
      display = "wayland-0";
    const QByteArray reason =
        message.startsWith(fatal) ? ": " + message.mid(fatal.size()).toLocal8Bit() : QByteArray();
    std::fprintf(stderr, "nubivent: lost the connection to the Wayland display %s%s\n",
                 display.constData(), reason.constData());
    std::fflush(stderr);
    _exit(kLostDisplayStatus);
  }
  if (previousHandler != nullptr)
    previousHandler(type, context, message);
}

} // namespace

void EndOnLostDisplay(const QString& platformName)
{
  if (platformName == QLatin1String("xcb"))
    XSetIOErrorHandler(lostX11Display);
  else if (platformName.startsWith(QLatin1String("wayland")))
    previousHandler = qInstallMessageHandler(waylandMessage);
}
