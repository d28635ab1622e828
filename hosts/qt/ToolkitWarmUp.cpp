#include "hosts/qt/ToolkitWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <system_error>
#include <utility>

namespace {

// The platforms whose accessibility bridge connects to the session bus.
bool bridgeUsesSessionBus()
{
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

} // namespace

ToolkitWarmUp::ToolkitWarmUp()
{
  const bool connectBus = bridgeUsesSessionBus();
  try {
    warming = std::thread([this, connectBus] {
      // Whatever goes wrong here, the GUI thread does the work itself later.
      // The bus comes first: asking for one where none runs forks the
      // process, which is quickest while the process is still small, before
      // the driver is loaded; the thread then mostly waits for it.
      if (connectBus) {
        try {
          static_cast<void>(QDBusConnection::sessionBus());
        } catch (...) {
        }
      }
      std::function<QImage()> paint;
      {
        std::unique_lock<std::mutex> lock(gate);
        opened.wait(lock, [this] { return windowMade; });
        paint = std::move(firstPainting);
      }
      try {
        static_cast<void>(QFontDatabase::families());
        if (paint)
          painted = paint();
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
  }
}

ToolkitWarmUp::~ToolkitWarmUp()
{
  Wait();
}

void ToolkitWarmUp::WindowMade(std::function<QImage()> paint)
{
  {
    const std::lock_guard<std::mutex> lock(gate);
    if (!windowMade)
      firstPainting = std::move(paint);
    windowMade = true;
  }
  opened.notify_one();
}

void ToolkitWarmUp::Wait()
{
  // A start-up that failed before its window was made never said so.
  WindowMade();
  if (warming.joinable())
    warming.join();
}

QImage ToolkitWarmUp::TakePainted()
{
  Wait();
  return std::exchange(painted, QImage());
}
