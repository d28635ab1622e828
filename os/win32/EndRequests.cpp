#include "os/EndRequests.h"

#include <windows.h>

#include <atomic>
#include <utility>

namespace {

// The console calls its handlers on a thread of its own, which reaches the
// program only through this: the status it keeps and the wake it was given,
// both set once and living for the process.
std::atomic<int> requestedStatus{0};
std::atomic<bool> served{false};
std::function<void()> wakeHost;

BOOL WINAPI requested(DWORD event)
{
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
    return FALSE;
  int none = 0;
  // Asked again while the first is being served: the system's own end.
  if (!requestedStatus.compare_exchange_strong(none, kInterruptedStatus))
    return FALSE;
  if (wakeHost)
    wakeHost();
  return TRUE;
}

} // namespace

EndRequestWatch WatchEndRequests(std::function<void()> wake)
{
  wakeHost = std::move(wake);
  SetConsoleCtrlHandler(requested, TRUE);
  return {};
}

std::optional<int> TakeEndRequest()
{
  const int status = requestedStatus.load();
  if (status == 0 || served.exchange(true))
    return std::nullopt;
  return status;
}
