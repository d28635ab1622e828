// Start-up of the real Windows form: the program's entry as nubivent.exe
// runs it, up to its first frame presented, whose moment is reported as
// "presented_ns" (the performance counter in nanoseconds; under wine that is
// the Linux CLOCK_MONOTONIC_RAW), and then the program ends as Escape ends
// it. Nothing else is ours.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "frame/TimerUnit.h"
#include "hosts/win32/Console.h"
#include "hosts/win32/FormMain.h"
#include "hosts/win32/PerformanceClock.h"
#include "hosts/win32/Process.h"

#include <cstdint>
#include <cstdio>
#include <optional>

int main()
{
  PrepareProcess();
  // Read as the program reads it; what it asks for beyond --help and its
  // errors is not done here.
  const CommandLine commandLine = ReadCommandLine(ProgramArguments());
  if (const std::optional<int> status = commandLine.EndsAtOnce())
    return *status;

  static const PerformanceClock performanceCounter;
  TTimerSystem TimerSystem(performanceCounter);
  TGLForm GLForm(TimerSystem);
  if (GLForm.Handle() == nullptr || Application().Terminated()) {
    std::fputs("bench_form_startup: the form did not start\n", stderr);
    return 1;
  }
  bool reported = false;
  GLForm.FramePresented = [&] {
    if (reported)
      return;
    reported = true;
    const std::int64_t counter = performanceCounter.Counter();
    const std::int64_t frequency = performanceCounter.Frequency();
    const std::int64_t ns =
        counter / frequency * 1'000'000'000 + counter % frequency * 1'000'000'000 / frequency;
    std::printf("presented_ns %lld\n", static_cast<long long>(ns));
    std::fflush(stdout);
    GLForm.Close();
    GLForm.Quit();
  };
  GLForm.Show(false);
  return GLForm.Run();
}
