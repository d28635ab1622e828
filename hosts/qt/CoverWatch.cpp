/*
 * Turns X11 visibility events for one window into callback calls. Start adds the event to the
 * window's mask and then creates the watch, which filters the application's native events until it
 * is destroyed. Events are observed without being consumed.
 */
#include "hosts/qt/CoverWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

CoverWatch::CoverWatch(std::uint32_t watched, std::function<void(bool covered)> onChange)
    : window(watched),
      changed(std::move(onChange))
{
  QCoreApplication::instance()->installNativeEventFilter(this);
}

CoverWatch::~CoverWatch()
{
  // The application object may already be gone, and then there is no filter list to leave.
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeNativeEventFilter(this);
}

std::unique_ptr<CoverWatch> CoverWatch::Start(QWindow& watched,
                                              std::function<void(bool covered)> onChange)
{
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The handle is tested before winId, which would otherwise create the native window.
  if (x11 == nullptr || watched.handle() == nullptr)
    return nullptr;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(watched.winId());
  // The event mask is per client: the visibility events are added to the
  // ones Qt selected, never put in their place.
  const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, id);
  // Waits for the server's answer; a null reply means the request failed. The caller owns the
  // reply and releases it with free.
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, cookie, nullptr);
  if (reply == nullptr)
    return nullptr;
  const std::uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  std::free(reply);
  xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
  // Requests are buffered, so without the flush this one could wait unsent.
  xcb_flush(connection);
  return std::make_unique<CoverWatch>(id, std::move(onChange));
}

bool CoverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
  if (eventType != "xcb_generic_event_t")
    return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client; masking it makes 0x8F match as 15.
  if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY)
    return false;
  const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
  if (visibility->window == window)
    changed(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
  // Qt does not use these events; others may.
  return false;
}
