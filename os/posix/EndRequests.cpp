#include "os/EndRequests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// A signal handler reaches the program only through state of its own: the
// pipe it writes a byte into and the status it keeps. Both are set once,
// before the handlers are installed, and live for the process.
int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t requestedStatus = 0;
std::atomic<bool> served{false};

void requested(int signalNumber)
{
  if (requestedStatus != 0) {
    // Asked again while the first is being served: the system's own end.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  requestedStatus = signalNumber == SIGINT ? kInterruptedStatus : kTerminatedStatus;
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
  errno = savedErrno;
}

} // namespace

EndRequestWatch WatchEndRequests(std::function<void()>)
{
  if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    return {};
  struct sigaction action {};
  action.sa_handler = requested;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGINT, SIGTERM})
    sigaction(signalNumber, &action, nullptr);
  return {pipeEnds[0]};
}

std::optional<int> TakeEndRequest()
{
  char bytes[16];
  while (pipeEnds[0] >= 0 && read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
  if (requestedStatus == 0 || served.exchange(true))
    return std::nullopt;
  return int(requestedStatus);
}
