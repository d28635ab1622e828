// The line a lost display leaves, when many threads meet the loss at once.
#include "hosts/qt/LostDisplay.h"

#include "tests/fixtures/ChildProcess.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Last, for the macros they define.
#include <X11/Xlib.h>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20;

// In a child with standard error on the pipe: the program's handlers for the
// platform, then every thread reports the loss at the same moment, as the
// toolkit's event reader, the GUI thread and the driver do when the window
// system goes. For X11, half of them come through Xlib's handler of a broken
// connection, the others through the toolkit's line.
void meetTheLossEverywhere(int report, bool x11)
{
  dup2(report, STDERR_FILENO);
  alarm(10);
  EndOnLostDisplay(QString::fromLatin1(x11 ? "xcb" : "wayland"));
  const XIOErrorHandler xlibHandler = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(xlibHandler);
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&go, i, x11, xlibHandler] {
      while (!go.load())
        std::this_thread::yield();
      if (!x11)
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
      else if (i % 2 == 0 && xlibHandler != nullptr)
        xlibHandler(nullptr);
      else
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    });
  go = true;
  for (std::thread& thread : threads)
    thread.join();
  _exit(0); // the handlers let every thread return: the loss was not handled
}

} // namespace

TEST(LostDisplay, IsSaidOnceHoweverManyThreadsMeetIt)
{
  for (const bool x11 : {true, false}) {
    SCOPED_TRACE(x11 ? "X11" : "Wayland");
    const std::string line = x11 ? "nubivent: lost the connection to the X display"
                                 : "nubivent: lost the connection to the Wayland display";
    [&] {
      for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const fixtures::ChildRun run =
            fixtures::child_detail::run([x11](int report) { meetTheLossEverywhere(report, x11); });
        ASSERT_FALSE(run.TimedOut()) << "the threads never ended";
        ASSERT_TRUE(run.Exited) << "ended by signal " << run.Signal;
        ASSERT_EQ(run.ExitCode, 1);
        ASSERT_EQ(run.Output.rfind(line, 0), 0u) << run.Output;
        ASSERT_EQ(run.Output.find('\n'), run.Output.size() - 1) << run.Output;
      }
    }();
  }
}
