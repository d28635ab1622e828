#pragma once
// Whether the window system reports the form's window wholly covered by other
// windows. X11 reports it, but only to a client that asks for visibility
// events, which Qt does not; the watch asks for them on the window and reads
// them as they pass through the event loop. Other platforms have no such
// report (a Wayland compositor stops the frame callbacks instead, which Qt
// turns into an unexposed window).
#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

class CoverWatch : public QAbstractNativeEventFilter {
public:
  // Watches window, whose native window must exist; nullptr where the
  // platform cannot tell.
  static std::unique_ptr<CoverWatch> Start(QWindow& window,
                                           std::function<void(bool covered)> changed);
  // Reads the events of an X window that already reports them.
  CoverWatch(std::uint32_t window, std::function<void(bool covered)> changed);
  ~CoverWatch() override;
  CoverWatch(const CoverWatch&) = delete;
  CoverWatch& operator=(const CoverWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  std::uint32_t window;
  std::function<void(bool covered)> changed;
};
