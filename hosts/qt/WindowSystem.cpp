#include "hosts/qt/WindowSystem.h"

#include <QString>
#include <QStringList>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

} // namespace

std::span<const HostOption> ToolkitOptions()
{
  return kToolkitOptions;
}

QString NoWindowSystemMessage()
{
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
  std::fflush(stderr);
  if (realStandardError < 0)
    return;
  dup2(realStandardError, STDERR_FILENO);
  ::close(realStandardError);
  realStandardError = -1;
  char buffer[4096];
  for (off_t at = 0;;) {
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
  std::fflush(stderr);
  if (realStandardError >= 0)
    dup2(realStandardError, STDERR_FILENO);
  const QByteArray line = NoWindowSystemMessage().toLocal8Bit() + '\n';
  writeAll(STDERR_FILENO, line.constData(), std::size_t(line.size()));
  std::_Exit(kNoWindowSystemStatus);
}
