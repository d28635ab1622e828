#pragma once
// Requests from outside the program to end it: an interrupt from its
// terminal (Ctrl-C; in a Windows console Ctrl-Break too) and the system's
// request to stop (SIGTERM). Once watched, such a request no longer ends the
// process at once: it is kept for the program's own thread, which ends the
// run as Escape does, with its report and its files. A second request while
// the first is being served ends the process at once, as the system would
// have ended it.
#include <functional>
#include <optional>

// What the program ends with after such a request: 128 and the signal's
// number, as shells report a program a signal ended.
constexpr int kInterruptedStatus = 130; // SIGINT; Ctrl-C and Ctrl-Break
constexpr int kTerminatedStatus = 143;  // SIGTERM

struct EndRequestWatch {
  // On POSIX systems a descriptor that turns readable when a request has
  // come, for the host's event loop to watch; -1 where wake is called
  // instead, or where nothing could be watched.
  int Descriptor = -1;
};

// Starts watching. wake is called on Windows, from the system's own thread,
// when a request has come; a POSIX signal handler may call nothing of the
// program's, so there the descriptor tells instead.
EndRequestWatch WatchEndRequests(std::function<void()> wake = {});

// The status for the request that has come, once; nothing when none has.
// On the host's thread.
std::optional<int> TakeEndRequest();
