// Nubivent Demo on Windows: animated procedural clouds.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/RequestedEnd.h"
#include "app/TimedRun.h"
#include "app/Validation.h"
#include "frame/TimerUnit.h"
#include "hosts/win32/Console.h"
#include "hosts/win32/FormMain.h"
#include "hosts/win32/PerformanceClock.h"
#include "hosts/win32/Process.h"
#include "os/EndRequests.h"

#include <cstdio>
#include <optional>

int main()
{
  PrepareProcess();

  const CommandLine commandLine = ReadCommandLine(ProgramArguments());
  if (const std::optional<int> status = commandLine.EndsAtOnce())
    return *status;
  const RunOptions& options = commandLine.Options;

  // The frame timer starts now, so the first frame measures all of start-up.
  static const PerformanceClock performanceCounter;
  static const FrozenClock frozenClock;
  TTimerSystem TimerSystem(options.FrozenClock ? static_cast<const IClock&>(frozenClock)
                                               : performanceCounter);

  // Creating the form runs its start-up.
  const ClientSize size = options.Size.value_or(
      ClientSize{FormDescription::kClientWidth, FormDescription::kClientHeight});
  TGLForm GLForm(TimerSystem, options.SwapInterval, size);
  // Start-up set the clouds' clock to 0; no frame has been drawn yet.
  GLForm.Rules.Scene.CloudTime = options.StartTime;
  std::optional<TimedRun> run;
  if (options.HasLength() || options.Measured())
    run.emplace(GLForm.Rules, options);
  std::optional<Validation> validation;
  if (options.Validate)
    validation.emplace(GLForm.Rules);
  // Ctrl-C and Ctrl-Break in the console end the run as Escape does.
  RequestedEnd requestedEnd(GLForm.Rules, run ? &*run : nullptr);
  GLForm.EndRequested = [&requestedEnd] {
    if (const std::optional<int> requested = TakeEndRequest())
      requestedEnd.Requested(*requested);
  };
  WatchEndRequests([window = GLForm.Handle()] { TGLForm::WakeForEndRequest(window); });
  if (options.SwapInterval != 0 && !GLForm.SwapControlled()) {
    std::fputs("nubivent: this driver offers no swap control; frames are presented as it does by "
               "default\n",
               stderr);
    std::fflush(stderr);
  }

  int status = 0;
  if (GLForm.Handle() == nullptr) {
    // No window could be made; the box has said why.
    status = 1;
  } else if (!Application().Terminated()) {
    GLForm.Show(options.FullScreen);
    status = GLForm.Run();
  }
  if (run)
    status = run->Finish(status);
  if (validation)
    status = validation->Finish(status);
  status = requestedEnd.Status(status);
  std::fflush(stdout);
  // Leaving scope destroys the form, which runs its shutdown.
  return status;
}
