#pragma once
// Three things of the toolkit's, started on a thread of its own when the
// form is made, so that start-up's own work runs meanwhile instead of
// waiting for them later:
// - the session bus: when the event loop starts, the toolkit connects its
//   accessibility bridge to the session bus and waits for the connection;
//   where no bus runs yet it has dbus-launch start one first (measured:
//   14 ms on an X server of its own, 2 to 8 ms where a session bus runs);
// - the font database: the panels' captions are the program's only text the
//   toolkit draws, and the first caption would otherwise wait, in the first
//   frame, while the toolkit reads the font configuration and lists every
//   font installed (measured: 6 to 8 ms);
// - the panels' first strip, painted from copies of what it shows, handed
//   over when the native window is made (measured: 2 ms of the GUI thread's
//   before the first frame).
// The thread asks the toolkit for the session bus and for its font families
// and paints an image of its own: it makes no OpenGL call, opens no window
// and touches none of the program's state. The toolkit keeps the bus and the
// fonts once for the whole process, each behind a lock of its own, for use
// from any thread, so they are the same whichever thread asks first, and it
// paints text on images on any thread; the bridge is made on the GUI thread,
// as before. See docs/startup.md.
#include <QImage>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ToolkitWarmUp {
public:
  // Starts the thread; one that cannot be started leaves all three to the
  // GUI thread, as they were.
  ToolkitWarmUp();
  // Waits for the thread to end.
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

  // The form's native window is made. The fonts wait for it: making it loads
  // the driver, which moves the GUI thread onto each processor in turn and
  // waits wherever another thread runs (measured: 3 ms more with the fonts
  // beside it). paint, if given, paints the first strip there once the fonts
  // are ready; only the first call's is taken.
  void WindowMade(std::function<QImage()> paint = {});
  // Returns once all three are ready and the thread has ended, so that
  // nothing of it runs beside the frames.
  void Wait();
  // Once the thread has ended: what paint drew, handed over once; a null
  // image where nothing was painted or painting failed.
  QImage TakePainted();

private:
  std::mutex gate;
  std::condition_variable opened;
  bool windowMade = false;
  std::function<QImage()> firstPainting;
  // Written by the thread, read once it has ended.
  QImage painted;
  std::thread warming;
};
