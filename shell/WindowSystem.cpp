/*
 * Replaces Qt's process-wide message handler for as long as the guard lives. Non-fatal messages
 * are queued in held; the destructor puts the previous handler back and replays them in order of
 * arrival. A fatal message prints the no-window line and ends the process, so the queue is then
 * never replayed.
 */
#include "shell/WindowSystem.h"

#include <cstdio>
#include <cstdlib>

namespace {

QString describe(const char* name)
{
  const QByteArray value = qgetenv(name);
  // A variable set to an empty string is reported as not set too.
  return value.isEmpty() ? QStringLiteral("%1 is not set").arg(QLatin1String(name))
                         : QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(value));
}

} // namespace

QString NoWindowSystemMessage()
{
  return QStringLiteral("nubivent: needs a graphical session (Wayland or X11), and none could be "
                        "reached: %1, %2, %3")
      .arg(describe("WAYLAND_DISPLAY"), describe("DISPLAY"), describe("QT_QPA_PLATFORM"));
}

WindowSystemStart::WindowSystemStart()
{
  active = this;
  previous = qInstallMessageHandler(&WindowSystemStart::handle);
}

WindowSystemStart::~WindowSystemStart()
{
  // Restored before the replay, so a message logged during the loop does not append to held while
  // it is walked.
  qInstallMessageHandler(previous);
  active = nullptr;
  for (const Held& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    if (previous != nullptr)
      previous(message.type, context, message.message);
    else
      std::fprintf(stderr, "%s\n", qPrintable(message.message));
  }
}

void WindowSystemStart::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(NoWindowSystemMessage()));
    std::fflush(stderr);
    // _Exit need not flush stdio, hence the flush above; returning would let Qt abort.
    std::_Exit(kNoWindowSystemStatus);
  }
  if (active != nullptr)
    active->held.push_back({type, QByteArray(context.category), message});
}
