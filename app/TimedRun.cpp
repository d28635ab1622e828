#include "app/TimedRun.h"

#include "app/Demo.h"
#include "app/Screenshot.h"
#include "core/DriverText.h"
#include "frame/FrameReport.h"
#include "os/Files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <span>

TimedRun::TimedRun(Demo& watched, const RunOptions& runOptions, int longestWaitForWindowMs)
    : demo(watched),
      options(runOptions),
      alive(std::make_shared<TimedRun*>(this))
{
  demo.FramePresented = [this] { framePresented(); };
  // A screenshot of the first frame needs that frame kept from the start.
  if (!options.Screenshot.empty() && (!options.Timed() || options.Frames == 1))
    demo.KeepFrames(true);
  if (options.HasLength()) {
    demo.DrawUnseen(true);
    // Frames are drawn only once the window system has shown the window
    // (on Wayland nothing may be presented before); one that never shows it
    // must not keep a script waiting.
    double waitMs = longestWaitForWindowMs;
    if (options.Seconds)
      waitMs = std::max(waitMs, std::ceil(*options.Seconds * 1000));
    waitForWindowMs = int(std::min(waitMs, double(INT_MAX)));
    demo.WindowHost().After(waitForWindowMs, [run = std::weak_ptr<TimedRun*>(alive)] {
      if (const std::shared_ptr<TimedRun*> living = run.lock())
        (*living)->windowNeverShown();
    });
  }
}

TimedRun::~TimedRun()
{
  if (!ended)
    demo.FramePresented = nullptr;
}

void TimedRun::framePresented()
{
  ++presented;
  if (presented == 1) {
    renderer = DriverText(GL_RENDERER);
    glVersion = DriverText(GL_VERSION);
  } else if (!ending) {
    frameTimes.push_back(demo.TimerSystem.FrameTime);
    runSeconds += demo.TimerSystem.FrameTime;
  }

  if (ending) {
    // The frame kept for the screenshot has been presented; it is not one
    // of the run's.
    end();
    return;
  }
  const bool framesDone = options.Frames && presented >= *options.Frames;
  const bool timeUp = options.Seconds && runSeconds >= *options.Seconds;
  const bool shotOnly = !options.Timed() && !options.Screenshot.empty();
  if (framesDone || timeUp || shotOnly) {
    if (!options.Screenshot.empty() && !demo.LastFrame().Empty() && (framesDone || shotOnly)) {
      end();
      return;
    }
    if (!options.Screenshot.empty()) {
      // The run is over; one more frame is drawn to be kept for the picture.
      ending = true;
      demo.KeepFrames(true);
      return;
    }
    end();
    return;
  }
  // The last frame of a run of known length is kept for the screenshot.
  if (!options.Screenshot.empty() && options.Frames && presented + 1 == *options.Frames)
    demo.KeepFrames(true);
}

void TimedRun::windowNeverShown()
{
  if (presented > 0 || ended)
    return;
  // A full stop whatever the locale, as in every line the program prints.
  char seconds[32];
  const auto written = std::to_chars(seconds, seconds + sizeof seconds, waitForWindowMs / 1000.0);
  failure = "nubivent: the window was never shown within " + std::string(seconds, written.ptr) +
            " s, so no frame was drawn\n";
  shotTaken = true; // there is nothing to take
  end();
}

void TimedRun::EndNow()
{
  if (ended || ending)
    return;
  if (options.Screenshot.empty() || shotTaken) {
    end();
  } else if (presented == 0) {
    notice = "nubivent: the run ended before its first frame, so no screenshot was taken\n";
    shotTaken = true;
    end();
  } else {
    // As a run of seconds ends: one more frame, kept for the picture.
    ending = true;
    demo.KeepFrames(true);
  }
}

void TimedRun::end()
{
  if (!options.Screenshot.empty() && !shotTaken) {
    shotTaken = true;
    if (!WriteScreenshot(options.Screenshot, demo.LastFrame(), demo.Layout().VisibleHeight()))
      failure = "nubivent: cannot write the screenshot " + options.Screenshot + "\n";
  }
  ended = true;
  demo.FramePresented = nullptr;
  // As Escape does.
  demo.KeyPress(kEscapeKey);
}

int TimedRun::Finish(int loopStatus)
{
  if (options.Measured()) {
    const FrameStatistics statistics = SummariseFrames(frameTimes);
    RunDescription run;
    run.Renderer = renderer;
    run.GLVersion = glVersion;
    const ClientArea client = demo.WindowHost().Client();
    const ClientLayout layout = demo.Layout();
    run.LogicalWidth = client.Logical.Width;
    run.LogicalHeight = client.Logical.Height;
    run.DeviceWidth = layout.Width;
    run.DeviceHeight = layout.Height;
    run.SwapInterval = demo.SwapInterval();
    run.SwapControlled = demo.SwapControlled();
    if (options.Benchmark) {
      std::fputs(FrameReportText(statistics, run).c_str(), stdout);
      std::fflush(stdout);
    }
    if (!options.Results.empty()) {
      const std::string json = FrameReportJson(statistics, run);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(json.data());
      if (!WriteWholeFile(options.Results, std::span(bytes, json.size())))
        failure += "nubivent: cannot write the results " + options.Results + "\n";
    }
  }
  std::fputs(notice.c_str(), stderr);
  if (!failure.empty()) {
    std::fputs(failure.c_str(), stderr);
    return 1;
  }
  return loopStatus;
}
