/*
 * Decides which platforms the program accepts and who draws the title bar, and controls what
 * standard error shows while the toolkit starts. ChooseTitleBar has to run before that start,
 * since it may set a variable the toolkit reads; TitleBarOnThePlatform then corrects the choice
 * once the real platform is known. A WindowSystemStart object spans the start: it holds standard
 * error back in memory and replays it when destroyed, unless a fatal message comes first, which
 * ends the program with one line instead.
 */
#include "hosts/qt/WindowSystem.h"

#include <QString>
#include <QStringList>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// clang-format off
constexpr HostOption kToolkitOptions[] = {
    {"platform", true},      {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},        {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true},  {"display", true},            {"geometry", true},
    {"title", true},         {"name", true},               {"style", true},
    {"stylesheet", true},    {"session", true},            {"qmljsdebugger", true},
    {"reverse", false},      {"widgetcount", false},       {"nograb", false},
    {"dograb", false},       {"sync", false},
};
// clang-format on

QString describe(const char* name)
{
  const QByteArray value = qgetenv(name);
  return value.isEmpty()
             ? QStringLiteral("%1 is not set").arg(QLatin1String(name))
             : QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(value));
}

void writeAll(int fd, const char* bytes, std::size_t count)
{
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written <= 0)
      return;
    bytes += written;
    count -= std::size_t(written);
  }
}

constexpr char kNoDecorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

// Whether the toolkit may choose Wayland: nothing chosen (it picks by the
// session), or a Wayland plugin among those named.
bool mayBeWayland(const QString& platformOption, const QString& environment)
{
  const QString chosen = platformOption.isEmpty() ? environment : platformOption;
  if (chosen.trimmed().isEmpty())
    return true;
  for (const QString& platform : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (platform.section(QLatin1Char(':'), 0, 0)
            .trimmed()
            .toLower()
            .startsWith(QLatin1String("wayland")))
      return true;
  return false;
}

} // namespace

std::span<const HostOption> ToolkitOptions()
{
  return kToolkitOptions;
}

QString NoWindowSystemMessage()
{
  // All three values go into one arg call, which substitutes in a single pass; with chained calls
  // a "%2" inside a variable's value would be replaced too.
  return QStringLiteral("nubivent: needs a graphical session (Wayland or X11), and none could be "
                        "reached: %1, %2, %3")
      .arg(describe("WAYLAND_DISPLAY"), describe("DISPLAY"), describe("QT_QPA_PLATFORM"));
}

bool CanDrawOnPlatform(const QString& platform)
{
  const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
  return name == QLatin1String("xcb") || name == QLatin1String("wayland") ||
         name.startsWith(QLatin1String("wayland-"));
}

// Returns the first name that will not do, even if others in the list would: "xcb;offscreen" gives
// "offscreen". Blank entries are skipped, and a null string means no objection.
QString PlatformItCannotDrawOn(const QString& platformOption, const QString& environment)
{
  // The option wins over the environment, as in the toolkit.
  const QString chosen = platformOption.isEmpty() ? environment : platformOption;
  for (const QString& platform : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    if (!name.isEmpty() && !CanDrawOnPlatform(name))
      return name;
  }
  return {};
}

QString CannotDrawOnMessage(const QString& platform)
{
  return QStringLiteral("nubivent: cannot draw on the platform '%1': it draws in a window on X11 "
                        "('xcb') or Wayland ('wayland')")
      .arg(platform);
}

WindowSystemStart::WindowSystemStart()
{
  std::fflush(stderr);
  // A file in memory rather than a pipe: a pipe nobody reads yet would block its writer once full.
  held = memfd_create("nubivent-start", MFD_CLOEXEC);
  realStandardError = held >= 0 ? dup(STDERR_FILENO) : -1;
  if (realStandardError < 0 && held >= 0) {
    // Without a way back to standard error nothing is held back.
    ::close(held);
    held = -1;
  }
  if (realStandardError >= 0)
    dup2(held, STDERR_FILENO);
  previous = qInstallMessageHandler(&WindowSystemStart::handle);
}

WindowSystemStart::~WindowSystemStart()
{
  qInstallMessageHandler(previous);
  // Pushes buffered text into the held file while descriptor 2 still points there, so that it is
  // replayed in its place.
  std::fflush(stderr);
  if (realStandardError < 0)
    return;
  dup2(realStandardError, STDERR_FILENO);
  ::close(realStandardError);
  realStandardError = -1;
  char buffer[4096];
  for (off_t at = 0;;) {
    // Reads at its own offset, because the descriptor's offset is shared with descriptor 2 and
    // stands at the end of what was written.
    const ssize_t count = pread(held, buffer, sizeof buffer, at);
    if (count <= 0)
      break;
    writeAll(STDERR_FILENO, buffer, std::size_t(count));
    at += count;
  }
  ::close(held);
}

void WindowSystemStart::handle(QtMsgType type, const QMessageLogContext& context,
                               const QString& message)
{
  if (type != QtFatalMsg) {
    if (previous != nullptr)
      previous(type, context, message);
    return;
  }
  // Sends buffered text to the held file, not to the real standard error restored next.
  std::fflush(stderr);
  if (realStandardError >= 0)
    dup2(realStandardError, STDERR_FILENO);
  const QByteArray line = NoWindowSystemMessage().toLocal8Bit() + '\n';
  writeAll(STDERR_FILENO, line.constData(), std::size_t(line.size()));
  // Ends at once without running destructors, so the held text is never replayed after the line.
  std::_Exit(kNoWindowSystemStatus);
}

std::optional<bool> CompositorDrawsDecorations()
{
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr)
    return std::nullopt;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  static constexpr wl_registry_listener listener = {
      [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
          *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, std::uint32_t) {}};
  // The library keeps the listener's address, not a copy, which is why the listener is static.
  wl_registry_add_listener(registry, &listener, &offered);
  // One round trip brings every global the compositor has.
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offered;
}

TitleBar ChooseTitleBar(const QString& platformOption, const QString& environment)
{
  // Read before the qputenv below, which would make the variable look like the user's own.
  const bool userSet = qEnvironmentVariableIsSet(kNoDecorations);
  // The toolkit's own reading of the variable: a number, 0 where it is none.
  const bool userOff = qgetenv(kNoDecorations).toInt() != 0;
  if (!mayBeWayland(platformOption, environment))
    return TitleBar::WindowSystem;
  // This variable names an already open connection that only one client can take; asking the
  // compositor here would use up the toolkit's.
  if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
    return userOff ? TitleBar::Own : TitleBar::WindowSystem;
  const std::optional<bool> decorates = CompositorDrawsDecorations();
  if (!decorates || *decorates)
    return TitleBar::WindowSystem;
  if (!userSet)
    qputenv(kNoDecorations, "1");
  // Unset or "1" gives our own bar; "0" keeps the toolkit's decorations, as the user asked.
  return !userSet || userOff ? TitleBar::Own : TitleBar::WindowSystem;
}

// The choice was made when Wayland was only possible; if the toolkit came up on X11 after all, it
// no longer holds.
TitleBar TitleBarOnThePlatform(TitleBar chosen, const QString& platformName)
{
  return platformName.startsWith(QLatin1String("wayland")) ? chosen : TitleBar::WindowSystem;
}
