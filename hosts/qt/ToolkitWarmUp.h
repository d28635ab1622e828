#pragma once
// Two things the toolkit does once for the whole process, started on a
// thread of its own when the form is made, so that start-up's own work runs
// meanwhile instead of waiting for them later:
// - the session bus: when the event loop starts, the toolkit connects its
//   accessibility bridge to the session bus and waits for the connection;
//   where no bus runs yet it has dbus-launch start one first (measured:
//   14 ms on an X server of its own, 2 to 8 ms where a session bus runs);
// - the font database: the panels' captions are the program's only text the
//   toolkit draws, and the first caption would otherwise wait, in the first
//   frame, while the toolkit reads the font configuration and lists every
//   font installed (measured: 6 to 8 ms).
// The thread only asks the toolkit for the session bus and for its font
// families: it makes no OpenGL call, opens no window and touches none of the
// program's state. The toolkit keeps both once for the whole process, each
// behind a lock of its own, for use from any thread, so they are the same
// whichever thread asks first; the bridge is made and the captions are
// painted on the GUI thread, as before. See docs/startup.md.
#include <condition_variable>
#include <mutex>
#include <thread>

class ToolkitWarmUp {
public:
  // Starts the thread; one that cannot be started leaves both to the GUI
  // thread, as they were.
  ToolkitWarmUp();
  // Waits for the thread to end.
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

  // The form's native window is made. The fonts wait for it: making it loads
  // the driver, which moves the GUI thread onto each processor in turn and
  // waits wherever another thread runs (measured: 3 ms more with the fonts
  // beside it).
  void WindowMade();
  // Returns once both are ready and the thread has ended, so that nothing of
  // it runs beside the frames.
  void Wait();

private:
  std::mutex gate;
  std::condition_variable opened;
  bool windowMade = false;
  std::thread warming;
};
