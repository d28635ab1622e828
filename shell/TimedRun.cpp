#include <epoxy/gl.h>

#include "shell/TimedRun.h"

#include "shell/FormMain.h"
#include "shell/FrameReport.h"

#include <QFile>

#include <cstdio>

namespace {

std::string driverText(GLenum name)
{
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}

} // namespace

TimedRun::TimedRun(TGLForm& watched, const RunOptions& runOptions)
    : form(watched),
      options(runOptions)
{
  connect(&form, &TGLForm::FramePresented, this, &TimedRun::framePresented);
  // A screenshot of the first frame needs that frame kept from the start.
  if (!options.Screenshot.isEmpty() && (!options.Timed() || options.Frames == 1))
    form.KeepFrames(true);
}

void TimedRun::framePresented()
{
  ++presented;
  if (presented == 1) {
    sinceFirstFrame.start();
    renderer = driverText(GL_RENDERER);
    glVersion = driverText(GL_VERSION);
  } else if (!ending) {
    frameTimes.push_back(form.TimerSystem.FrameTime);
  }

  if (ending) {
    // The frame kept for the screenshot has been presented.
    end();
    return;
  }
  const bool framesDone = options.Frames && presented >= *options.Frames;
  const bool timeUp =
      options.Seconds && double(sinceFirstFrame.nsecsElapsed()) / 1e9 >= *options.Seconds;
  const bool shotOnly = !options.Timed() && !options.Screenshot.isEmpty();
  if (framesDone || timeUp || shotOnly) {
    if (!options.Screenshot.isEmpty() && !form.LastFrame().isNull() && (framesDone || shotOnly)) {
      end();
      return;
    }
    if (!options.Screenshot.isEmpty()) {
      // The run is over; one more frame is drawn to be kept for the picture.
      ending = true;
      form.KeepFrames(true);
      return;
    }
    end();
    return;
  }
  // The last frame of a run of known length is kept for the screenshot.
  if (!options.Screenshot.isEmpty() && options.Frames && presented + 1 == *options.Frames)
    form.KeepFrames(true);
}

void TimedRun::end()
{
  if (!options.Screenshot.isEmpty() && !shotTaken) {
    shotTaken = true;
    const ClientLayout layout = form.Layout();
    const QImage image = form.LastFrame()
                             .copy(0, 0, layout.Width, layout.VisibleHeight())
                             .convertToFormat(QImage::Format_RGB888);
    if (!image.save(options.Screenshot, "PNG"))
      failure =
          QStringLiteral("nubivent: cannot write the screenshot %1\n").arg(options.Screenshot);
  }
  disconnect(&form, &TGLForm::FramePresented, this, &TimedRun::framePresented);
  // As Escape does.
  char escape = 27;
  form.FormKeyPress(escape);
}

int TimedRun::Finish(int loopStatus)
{
  if (options.Benchmark) {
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
    std::fputs(FrameReportText(statistics, run).c_str(), stdout);
    std::fflush(stdout);
    if (!options.Results.isEmpty()) {
      QFile file(options.Results);
      const std::string json = FrameReportJson(statistics, run);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(json.data(), qint64(json.size())) != qint64(json.size()))
        failure += QStringLiteral("nubivent: cannot write the results %1\n").arg(options.Results);
    }
  }
  if (!failure.isEmpty()) {
    std::fputs(failure.toLocal8Bit().constData(), stderr);
    return 1;
  }
  return loopStatus;
}
