// The real frame path: the main form in a QApplication, its own idle handler,
// cloud pass, heads-up text and swap; only the counting is ours.
//
//   --model 0|1|2              what the form draws (ModelIndex)
//   --size WxH                 the client area, which the form is made with as
//                              the program's own --size does (default 800x680)
//   --warmup S --seconds S     frames counted over S seconds after the warm-up
//   --dump STEM                a frozen clock and three frames presented as
//                              in a timed run, then what the display shows as
//                              a whole written to STEM-shown.ppm
//                              (bench_shoot), then one more frame, the whole
//                              client as the form drew it, to STEM-drawn.ppm
//   --startup                  report the moment the first frame was presented
//                              ("presented_ns", CLOCK_MONOTONIC) and quit
//   --marks A,B,...            the memory readings ("rss_kb_after_A" and those
//                              beside it, bench/BenchSupport.h) once A, B ...
//                              frames are drawn, then quit
//   --parts                    glFinish before and after each part of every
//                              frame, and the mean time of each reported:
//                              "setup_ms" (the clear and the camera),
//                              "clouds_ms", "hud_ms", "panels_ms", "swap_ms"
//                              and "between_ms", from the swap to the next
//                              frame
//   --data DIR                 the folder with the program's data files
//   --default-heap             leave glibc's heap as it is (the program pads it)
//   --toolkit-title-bar        one OpenGL window under whatever title bar the
//                              window system or the toolkit gives it, even
//                              where the program would draw its own
//
// Frames are counted through the clock: the frame timer reads it exactly once
// per frame, in TTimerSystem::Update, and once when it is made.
//
// Reports "window WxH", "strip N" (the panels' rows), "frames N", "seconds
// S", "frame_ms" (from a frame's clock read to its presentation),
// "between_ms" (from there to the next frame) and "rss_kb N", or what the
// option asks for.
#include <epoxy/gl.h>

#include "bench/BenchSupport.h"
#include "bench/PartSums.h"
#include "app/Application.h"
#include "core/Clock.h"
#include "hosts/qt/FormMain.h"
#include "hosts/qt/WindowSystem.h"
#include "os/FrameHeap.h"
#include "app/OptionValues.h"
#include "frame/TimerUnit.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

class CountingClock final : public IClock {
public:
  explicit CountingClock(bool standStill) : frozen(standStill) {}
  std::int64_t Frequency() const override { return steady.Frequency(); }
  std::int64_t Counter() const override
  {
    ++reads;
    if (readAt)
      readAt();
    return frozen ? stopped.Counter() : steady.Counter();
  }
  // Frames begun so far: every read after the one the timer made when it was built.
  std::uint64_t Frames() const { return reads == 0 ? 0 : reads - 1; }
  // Called at every read: the moment a frame begins.
  std::function<void()> readAt;

private:
  SteadyClock steady;
  FrozenClock stopped;
  bool frozen;
  mutable std::uint64_t reads = 0;
};

// Has timer call check every interval until it returns true.
void pollUntil(QTimer& timer, int intervalMs, std::function<bool()> check)
{
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(intervalMs);
  QObject::connect(&timer, &QTimer::timeout, [&timer, check = std::move(check)] {
    if (check())
      timer.stop();
  });
  timer.start();
}

} // namespace

int main(int argc, char* argv[])
{
  const Arguments arguments(argc, argv);
  const std::string dump = arguments.Text("dump", "");
  const bool startup = arguments.Flag("startup");
  const bool memory = arguments.Flag("marks");

  // As in the program's entry: the heap first, then the frame timer, then
  // the toolkit.
  if (!arguments.Flag("default-heap"))
    KeepHeapForFrames();
  CountingClock clock(!dump.empty());
  TTimerSystem timerSystem(clock);
  // As in the program's entry, unless the window system's or the toolkit's
  // title bar is asked for.
  const TitleBar chosenTitleBar =
      arguments.Flag("toolkit-title-bar")
          ? TitleBar::WindowSystem
          : ChooseTitleBar(QString(), QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
  QApplication application(argc, argv);
  QApplication::setApplicationName(ApplicationObject::kTitle);
  Application().SetExeDirOverride(arguments.Text("data", NUBIVENT_BENCH_DATA_DIR));

  QSize client(FormDescription::kClientWidth, FormDescription::kClientHeight);
  const std::string size = arguments.Text("size", "");
  if (!size.empty()) {
    const auto read = ReadClientSize(size);
    if (!read) {
      std::cerr << "bench_form_frames: --size wants WIDTHxHEIGHT, not '" << size << "'\n";
      return 2;
    }
    client = QSize(read->Width, read->Height);
  }
  TGLForm form(timerSystem, 0, client,
               TitleBarOnThePlatform(chosenTitleBar, QGuiApplication::platformName()));
  if (!form.Running) {
    std::cerr << "bench_form_frames: the form did not start\n";
    return 1;
  }
  form.Scene.ModelIndex = std::uint16_t(arguments.Number("model", 0));
  {
    const ClientLayout layout = form.Layout();
    std::cout << "window " << layout.Width << 'x' << layout.Height << "\nstrip " << layout.Strip
              << std::endl;
  }

  // Each part is finished before it begins and before the next one does;
  // the setup runs from the frame's clock read to the first part, the swap
  // from the last part to the frame's presentation, and the time between
  // frames from there to the next clock read.
  PartSums sums;
  std::int64_t lastMark = 0; // the end of what was counted last
  bool firstPart = true;
  if (arguments.Flag("parts")) {
    clock.readAt = [&] {
      const std::int64_t at = MonotonicNanoseconds();
      if (lastMark != 0)
        sums.Between += at - lastMark;
      lastMark = at;
      firstPart = true;
    };
    form.Scene.PartHook = [&](FramePart part, const std::function<void()>& draw) {
      glFinish();
      const std::int64_t began = MonotonicNanoseconds();
      if (firstPart)
        sums.Setup += began - lastMark;
      firstPart = false;
      draw();
      glFinish();
      lastMark = MonotonicNanoseconds();
      sums.Of(part) += lastMark - began;
    };
    QObject::connect(&form, &TGLForm::FramePresented, [&] {
      const std::int64_t at = MonotonicNanoseconds();
      sums.Swap += at - lastMark;
      lastMark = at;
    });
  } else if (!startup && dump.empty() && !memory) {
    // Free-running, only the frame as a whole and the time between frames.
    clock.readAt = [&] {
      const std::int64_t at = MonotonicNanoseconds();
      if (lastMark != 0)
        sums.Between += at - lastMark;
      lastMark = at;
    };
    QObject::connect(&form, &TGLForm::FramePresented, [&] {
      const std::int64_t at = MonotonicNanoseconds();
      sums.Swap += at - lastMark;
      lastMark = at;
    });
  }
  form.show();

  int status = 0;
  QTimer poller;
  std::uint64_t firstFrame = 0; // frames begun when the counting started
  std::int64_t firstTime = 0;
  PartSums firstSums;
  if (startup) {
    // The first frame is presented once its Update has run and control is
    // back in the event loop, which is where this check runs.
    pollUntil(poller, 0, [&clock] {
      if (clock.Frames() < 1)
        return false;
      std::cout << "presented_ns " << MonotonicNanoseconds() << "\nrss_kb " << ResidentKilobytes()
                << std::endl;
      QCoreApplication::quit();
      return true;
    });
  } else if (!dump.empty()) {
    // The frames are presented as in a timed run; once three are, the
    // display is read, and then one more frame, the same with the clock
    // stopped, is drawn and read back before it is presented. Read in that
    // order, the frame kept for comparing cannot mend what the others left on
    // screen.
    std::uint64_t shotAfter = 0;
    pollUntil(poller, 0, [&] {
      if (shotAfter == 0) {
        if (clock.Frames() < 3)
          return false;
        if (RunChild({ExecutableDirectory() + "/bench_shoot", dump + "-shown.ppm"}).ExitStatus !=
            0) {
          std::cerr << "bench_form_frames: bench_shoot failed\n";
          status = 1;
          QCoreApplication::quit();
          return true;
        }
        shotAfter = clock.Frames();
        form.KeepFrames(true);
        return false;
      }
      if (clock.Frames() <= shotAfter || form.LastFrame().isNull())
        return false;
      if (!form.LastFrame()
               .convertToFormat(QImage::Format_RGB888)
               .save(QString::fromStdString(dump + "-drawn.ppm"), "PPM")) {
        std::cerr << "bench_form_frames: cannot write " << dump << "-drawn.ppm\n";
        status = 1;
      }
      QCoreApplication::quit();
      return true;
    });
  } else if (memory) {
    const std::vector<std::uint64_t> marks = ReadCounts(arguments.Text("marks", ""));
    pollUntil(poller, 10, [&clock, marks, next = std::size_t(0)]() mutable {
      while (next < marks.size() && clock.Frames() >= marks[next]) {
        PrintMemoryMark(marks[next]);
        ++next;
      }
      if (next < marks.size())
        return false;
      QCoreApplication::quit();
      return true;
    });
  } else {
    const int warmupMs = int(arguments.Number("warmup", 1) * 1000);
    const int durationMs = int(arguments.Number("seconds", 3) * 1000);
    // Both run between frames, where the sums hold whole frames.
    QTimer::singleShot(warmupMs, Qt::PreciseTimer, [&] {
      firstFrame = clock.Frames();
      firstTime = MonotonicNanoseconds();
      firstSums = sums;
    });
    QTimer::singleShot(warmupMs + durationMs, Qt::PreciseTimer, [&] {
      const std::uint64_t frames = clock.Frames() - firstFrame;
      const std::int64_t elapsed = MonotonicNanoseconds() - firstTime;
      std::cout << "frames " << frames << "\nseconds " << double(elapsed) / 1e9;
      const PartSums counted = sums - firstSums;
      if (arguments.Flag("parts")) {
        counted.Print(std::cout, frames, true);
      } else {
        const double perFrame = frames > 0 ? 1e6 * double(frames) : 1;
        std::cout << "\nframe_ms " << double(counted.Swap) / perFrame << "\nbetween_ms "
                  << double(counted.Between) / perFrame;
      }
      std::cout << "\nrss_kb " << ResidentKilobytes() << std::endl;
      QCoreApplication::quit();
    });
  }
  const int loopStatus = QApplication::exec();
  return status != 0 ? status : loopStatus;
}
