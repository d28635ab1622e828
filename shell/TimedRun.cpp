#include <epoxy/gl.h>

#include "shell/TimedRun.h"

#include "core/DriverText.h"
#include "shell/FormMain.h"
#include "frame/FrameReport.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

TimedRun::TimedRun(TGLForm& watched, const RunOptions& runOptions, int longestWaitForWindowMs)
    : form(watched),
      options(runOptions)
{
  connect(&form, &TGLForm::FramePresented, this, &TimedRun::framePresented);
  // A screenshot of the first frame needs that frame kept from the start.
  if (!options.Screenshot.empty() && (!options.Timed() || options.Frames == 1))
    form.KeepFrames(true);
  if (options.HasLength()) {
    form.DrawUnseen(true);
    // Frames are drawn only once the window system has shown the window
    // (on Wayland nothing may be presented before); one that never shows it
    // must not keep a script waiting.
    double waitMs = longestWaitForWindowMs;
    if (options.Seconds)
      waitMs = std::max(waitMs, std::ceil(*options.Seconds * 1000));
    waitForWindow.setSingleShot(true);
    waitForWindow.setInterval(int(std::min(waitMs, double(INT_MAX))));
    connect(&waitForWindow, &QTimer::timeout, this, &TimedRun::windowNeverShown);
    waitForWindow.start();
  }
}

void TimedRun::framePresented()
{
  ++presented;
  if (presented == 1) {
    waitForWindow.stop();
    renderer = DriverText(GL_RENDERER);
    glVersion = DriverText(GL_VERSION);
  } else if (!ending) {
    frameTimes.push_back(form.TimerSystem.FrameTime);
    runSeconds += form.TimerSystem.FrameTime;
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
    if (!options.Screenshot.empty() && !form.LastFrame().isNull() && (framesDone || shotOnly)) {
      end();
      return;
    }
    if (!options.Screenshot.empty()) {
      // The run is over; one more frame is drawn to be kept for the picture.
      ending = true;
      form.KeepFrames(true);
      return;
    }
    end();
    return;
  }
  // The last frame of a run of known length is kept for the screenshot.
  if (!options.Screenshot.empty() && options.Frames && presented + 1 == *options.Frames)
    form.KeepFrames(true);
}

void TimedRun::windowNeverShown()
{
  if (presented > 0)
    return;
  failure = QStringLiteral("nubivent: the window was never shown within %1 s, so no frame was "
                           "drawn\n")
                .arg(waitForWindow.interval() / 1000.0);
  shotTaken = true; // there is nothing to take
  end();
}

void TimedRun::end()
{
  if (!options.Screenshot.empty() && !shotTaken) {
    shotTaken = true;
    const ClientLayout layout = form.Layout();
    const QImage image = form.LastFrame()
                             .copy(0, 0, layout.Width, layout.VisibleHeight())
                             .convertToFormat(QImage::Format_RGB888);
    if (!image.save(QString::fromLocal8Bit(options.Screenshot.c_str()), "PNG"))
      failure = QStringLiteral("nubivent: cannot write the screenshot %1\n")
                    .arg(QString::fromLocal8Bit(options.Screenshot.c_str()));
  }
  disconnect(&form, &TGLForm::FramePresented, this, &TimedRun::framePresented);
  waitForWindow.stop();
  // As Escape does.
  char escape = 27;
  form.FormKeyPress(escape);
}

int TimedRun::Finish(int loopStatus)
{
  if (options.Measured()) {
    const FrameStatistics statistics = SummariseFrames(frameTimes);
    RunDescription run;
    run.Renderer = renderer;
    run.GLVersion = glVersion;
    const ClientLayout layout = form.Layout();
    run.LogicalWidth = form.width();
    run.LogicalHeight = form.height();
    run.DeviceWidth = layout.Width;
    run.DeviceHeight = layout.Height;
    run.SwapInterval = form.SwapInterval();
    run.SwapControlled = form.SwapControlled();
    if (options.Benchmark) {
      std::fputs(FrameReportText(statistics, run).c_str(), stdout);
      std::fflush(stdout);
    }
    if (!options.Results.empty()) {
      QFile file(QString::fromLocal8Bit(options.Results.c_str()));
      const std::string json = FrameReportJson(statistics, run);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(json.data(), qint64(json.size())) != qint64(json.size()))
        failure += QStringLiteral("nubivent: cannot write the results %1\n")
                       .arg(QString::fromLocal8Bit(options.Results.c_str()));
    }
  }
  if (!failure.isEmpty()) {
    std::fputs(failure.toLocal8Bit().constData(), stderr);
    return 1;
  }
  return loopStatus;
}
