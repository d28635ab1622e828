#pragma once
// Starting the toolkit's window system. Qt ends a program that cannot reach
// any window system with abort() and a hint to reinstall, after what its
// plugins and libwayland printed on the way. While this guard lives, standard
// error is held back; such an ending becomes one line naming what was looked
// at, and status 1. Once the window system is up, what was held back is
// passed on as it was.
#include "app/CommandLine.h"

#include <QtGlobal>

#include <optional>
#include <span>

class QString;

// Qt's own options, which QGuiApplication takes out of the arguments when it
// starts; the command line lets them through.
std::span<const HostOption> ToolkitOptions();

class WindowSystemStart {
public:
  static constexpr int kNoWindowSystemStatus = 1;

  WindowSystemStart();
  ~WindowSystemStart();
  WindowSystemStart(const WindowSystemStart&) = delete;
  WindowSystemStart& operator=(const WindowSystemStart&) = delete;

private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  // Qt's message handler is one plain function for the whole process; it
  // finds the real standard error of the guard that is starting through here.
  static inline int realStandardError = -1;
  static inline QtMessageHandler previous = nullptr;
  int held = -1; // where standard error goes meanwhile
};

// The line the program prints when no window system can be reached.
QString NoWindowSystemMessage();

// The platform plugins the toolkit is to try, as -platform or, without it,
// QT_QPA_PLATFORM names them ("wayland;xcb", each maybe with options after a
// colon): the first one the demo cannot draw on, or empty when it can draw
// on every one. It draws only in a window of a window system (X11 through
// "xcb", Wayland through "wayland" and its kin); the others (offscreen,
// minimal, vnc, linuxfb, eglfs ...) crash, hang or serve the picture to
// the network.
QString PlatformItCannotDrawOn(const QString& platformOption, const QString& environment);
bool CanDrawOnPlatform(const QString& platform);
// The line the program prints for such a plugin.
QString CannotDrawOnMessage(const QString& platform);

// Who draws the form's title bar and its outline.
enum class TitleBar {
  WindowSystem, // an X11 window manager, or a Wayland compositor that draws
                // server-side decorations (KWin, sway), or the toolkit
  Own,          // the form itself, frameless (hosts/qt/TitleBar.h)
};

// Before the toolkit starts: the form's own title bar where the toolkit may
// go to Wayland and the compositor offers no server-side decorations
// (xdg-decoration: weston and GNOME's mutter offer none; KWin and sway do),
// and the toolkit's own client-side decorations switched off for the whole
// process (QT_WAYLAND_DISABLE_WINDOWDECORATION, which the toolkit reads once).
// Under its own decoration the toolkit draws an OpenGL window through a
// framebuffer of its own and copies it into the surface with every frame,
// and it gives every OpenGL surface an alpha channel, which mutter on a
// software renderer composites at some 60 ms a frame. The user's own setting
// of the variable stands: off, the toolkit's decorations stay; on, the form
// draws its own wherever the compositor draws none. A session that hands
// the program its connection (WAYLAND_SOCKET) is not asked, since asking
// would take the connection.
TitleBar ChooseTitleBar(const QString& platformOption, const QString& environment);
// Once the toolkit has started: what was chosen, where the toolkit went to
// Wayland; the window system's elsewhere.
TitleBar TitleBarOnThePlatform(TitleBar chosen, const QString& platformName);
// Whether the compositor, reached as the toolkit would reach it, offers
// server-side decorations; nothing where none can be reached.
std::optional<bool> CompositorDrawsDecorations();
