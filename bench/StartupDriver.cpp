// Start-up and memory of the real form against an empty Qt GL window, in one
// run: the two programs start in turns, and each start is timed from just
// before the spawn to the moment the program has presented its first frame.
// Then one long run of the form compares its resident size after many frames
// with the size after fewer, and shows what the first thousand frames added
// before that; one of the bare loop beside it shows the driver's own share.
// Where the start-up's time goes, part by part, is in docs/startup.md.
//
//   --rounds N                 starts of each program (default 15)
//   --session NAME             the window system the rounds run on, for the
//                              figures' names (X11, Wayland)
//   --bus                      a session bus runs (the figures say so, and
//                              whether one does is checked); without it none
//                              may run
//   --reported                 the start-up row without its target, only for
//                              the record
//   --early N --middle N --late N   frames before the three memory readings
//   --no-memory                skip the long run
#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kStartupTarget = 1.3;

// Between two readings the resident size moves by a few pages while nothing
// grows: pages of the libraries and of the driver touched late, the heap's
// top moving by a page. Runs of the form after their first 10,000 frames:
// one page in 190,000 more frames, read every 10,000; eight pages in 90,000
// (the run that printed this row MISSED while it read it strictly); some 40
// pages in 90,000 beside a busy test run, all anonymous, the heap in use flat
// (see docs/benchmarks.md). Growth is another thing: a leak of 6 bytes a frame
// passes this bound within the full run's 90,000 frames, one of 105 bytes a
// frame within the quick run's 5,000.
constexpr double kPageNoiseMiB = 0.5;

struct Starts {
  std::vector<double> milliseconds;
  std::vector<double> residentMiB;
};

void start(const std::vector<std::string>& command, Starts& into)
{
  const ChildReport report = RunChild(command);
  if (report.ExitStatus != 0)
    throw std::runtime_error(command[0] + " failed:\n" + report.Output);
  into.milliseconds.push_back((report.Number("presented_ns") - double(report.SpawnedAt)) / 1e6);
  into.residentMiB.push_back(report.Number("rss_kb") / 1024);
}

// The one-minute load average, which says how busy the machine was while
// the rounds ran; -1 where it cannot be read.
double loadAverage()
{
  std::ifstream file("/proc/loadavg");
  double load = -1;
  file >> load;
  return file ? load : -1;
}

std::string list(const std::vector<double>& values, int decimals)
{
  std::string text;
  for (double value : values)
    text.append(" ").append(Fixed(value, decimals));
  return text;
}

int run(const Arguments& arguments)
{
  const std::string benchDir = ExecutableDirectory();
  const int rounds = int(arguments.Number("rounds", 15));
  if (rounds < 1)
    throw std::invalid_argument("--rounds wants 1 or more");
  const std::string session = arguments.Text("session", "");
  // The toolkit's accessibility bridge connects to the session bus when the
  // event loop starts, and where none runs on X11 it has one started then;
  // both programs meet that, but not alike, so every figure says which.
  const bool bus = arguments.Flag("bus");
  const char* const address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus != (address != nullptr && *address != '\0'))
    throw std::invalid_argument(bus ? "--bus, but no session bus runs (DBUS_SESSION_BUS_ADDRESS)"
                                    : "a session bus runs (DBUS_SESSION_BUS_ADDRESS): give --bus");
  const std::string on = (session.empty() ? std::string() : " on " + session) +
                         (bus ? " with a session bus" : " without a session bus");
  const std::vector<std::string> formCommand = {benchDir + "/bench_form_frames", "--startup"};
  const std::vector<std::string> emptyCommand = {benchDir + "/bench_empty_qt"};

  // One start of each first, so that both find the libraries in the page cache.
  Starts ignored, ours, empty;
  start(formCommand, ignored);
  start(emptyCommand, ignored);
  const double loadBefore = loadAverage();
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      start(formCommand, ours);
      start(emptyCommand, empty);
    } else {
      start(emptyCommand, empty);
      start(formCommand, ours);
    }
  }
  const double loadAfter = loadAverage();
  std::cout << "rounds start-up" << on << ", real form:" << list(ours.milliseconds, 1) << " ms\n"
            << "rounds start-up" << on << ", empty Qt GL window:" << list(empty.milliseconds, 1)
            << " ms\n"
            << "machine: load average " << Fixed(loadBefore, 1) << " before the rounds and "
            << Fixed(loadAfter, 1) << " after them, " << std::thread::hardware_concurrency()
            << " processors" << std::endl;

  // Each round's own ratio too: both of its starts met the same machine.
  std::vector<double> pairs;
  for (std::size_t round = 0; round < ours.milliseconds.size(); ++round)
    pairs.push_back(ours.milliseconds[round] / empty.milliseconds[round]);
  std::sort(pairs.begin(), pairs.end());
  const std::size_t quarter = pairs.size() / 4;
  std::cout << "start-up" << on << ", each round's ratio: median " << Fixed(Median(pairs), 3)
            << ", middle half " << Fixed(pairs[quarter], 3) << " to "
            << Fixed(pairs[pairs.size() - 1 - quarter], 3) << std::endl;

  const bool reported = arguments.Flag("reported");
  const double oursMs = Median(ours.milliseconds), emptyMs = Median(empty.milliseconds);
  std::cout << "start-up" << on
            << ": process start to first presented frame, real form vs empty Qt GL window: "
            << Fixed(oursMs, 1) << " vs " << Fixed(emptyMs, 1) << " ms (medians), "
            << (reported ? "reported" : "target <= " + Fixed(kStartupTarget, 2)) << ", ratio "
            << Fixed(oursMs / emptyMs, 3) << std::endl;
  PrintTableRow("start-up to first frame" + on + ", vs empty Qt GL window",
                Fixed(oursMs, 1) + " ms", Fixed(emptyMs, 1) + " ms", oursMs / emptyMs,
                reported ? Goal::Report : Goal::AtMost, reported ? 0 : kStartupTarget);

  const double oursMiB = Median(ours.residentMiB), emptyMiB = Median(empty.residentMiB);
  std::cout << "memory: resident size at the first frame, real form vs empty Qt GL window: "
            << Fixed(oursMiB, 1) << " vs " << Fixed(emptyMiB, 1) << " MiB, ratio "
            << Fixed(oursMiB / emptyMiB, 3) << std::endl;
  PrintTableRow("resident size after start-up" + on + ", vs empty Qt GL window",
                Fixed(oursMiB, 1) + " MiB", Fixed(emptyMiB, 1) + " MiB", oursMiB / emptyMiB,
                Goal::Report, 0);

  if (arguments.Flag("no-memory"))
    return 0;
  const std::string early = Fixed(arguments.Number("early", 1000), 0);
  const std::string middle = Fixed(arguments.Number("middle", 10000), 0);
  const std::string late = Fixed(arguments.Number("late", 100000), 0);
  const std::string marks = early + "," + middle + "," + late;
  // The steady state is the late reading against the middle one; what the
  // first frames add before it (the driver's caches, the heap reaching its
  // size) is the warm-up, reported beside it. The resident size is split into
  // anonymous pages and pages of files, and the heap's share of the former
  // into what the program holds and what the heap has taken in all: growth
  // with a flat heap in use is not the program's own. The bare loop, the same
  // renderer without the toolkit, tells what the driver adds alone.
  const auto longRun = [&](const std::string& name, const std::vector<std::string>& command,
                           bool detailed) {
    const ChildReport report = RunChild(command);
    if (report.ExitStatus != 0)
      throw std::runtime_error("the long run of the " + name + " failed:\n" + report.Output);
    const auto mib = [&](const std::string& what, const std::string& frames) {
      return report.Number(what + "_kb_after_" + frames) / 1024;
    };
    const double earlyMiB = mib("rss", early), middleMiB = mib("rss", middle),
                 lateMiB = mib("rss", late);
    std::cout << "memory: resident size of the " << name << " after " << early << ", " << middle
              << " and " << late << " frames: " << Fixed(earlyMiB, 2) << ", " << Fixed(middleMiB, 2)
              << " and " << Fixed(lateMiB, 2) << " MiB; after " << late << " vs after " << middle
              << ", ratio " << Fixed(lateMiB / middleMiB, 4)
              << (detailed ? ", target: no more than " + Fixed(kPageNoiseMiB * 1024, 0) +
                                 " KiB of page noise above it"
                           : "")
              << "; warm-up, after " << middle << " vs after " << early << ", ratio "
              << Fixed(middleMiB / earlyMiB, 4) << std::endl;
    std::cout << "memory: the " << name << " after " << middle << " and " << late
              << " frames: anonymous resident " << Fixed(mib("rss_anon", middle), 2) << " and "
              << Fixed(mib("rss_anon", late), 2) << " MiB, file pages resident "
              << Fixed(mib("rss_file", middle), 2) << " and " << Fixed(mib("rss_file", late), 2)
              << " MiB, heap in use " << Fixed(mib("heap", middle), 2) << " and "
              << Fixed(mib("heap", late), 2) << " MiB, heap taken "
              << Fixed(mib("heap_footprint", middle), 2) << " and "
              << Fixed(mib("heap_footprint", late), 2) << " MiB" << std::endl;
    if (detailed) {
      const double boundMiB = middleMiB + kPageNoiseMiB;
      PrintTableRow("resident size of the " + name + " after " + late + " frames, vs after " +
                        middle + " and " + Fixed(kPageNoiseMiB * 1024, 0) + " KiB of page noise",
                    Fixed(lateMiB, 2) + " MiB", Fixed(boundMiB, 2) + " MiB", lateMiB / boundMiB,
                    Goal::AtMost, 1.0);
    } else {
      PrintTableRow("resident size of the " + name + " after " + late + " frames, vs after " +
                        middle,
                    Fixed(lateMiB, 2) + " MiB", Fixed(middleMiB, 2) + " MiB", lateMiB / middleMiB,
                    Goal::Report, 0);
    }
    PrintTableRow("warm-up: resident size of the " + name + " after " + middle +
                      " frames, vs after " + early,
                  Fixed(middleMiB, 2) + " MiB", Fixed(earlyMiB, 2) + " MiB", middleMiB / earlyMiB,
                  Goal::Report, 0);
    if (!detailed)
      return;
    const auto row = [&](const std::string& what, const std::string& key) {
      const double before = mib(key, middle), after = mib(key, late);
      PrintTableRow(what + " of the " + name + " after " + late + " frames, vs after " + middle,
                    Fixed(after, 2) + " MiB", Fixed(before, 2) + " MiB", after / before,
                    Goal::Report, 0);
    };
    row("anonymous resident size", "rss_anon");
    row("heap in use", "heap");
    row("heap taken", "heap_footprint");
  };
  longRun("real form", {benchDir + "/bench_form_frames", "--marks", marks}, true);
  longRun("bare loop", {benchDir + "/bench_bare_frames", "--marks", marks}, false);
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_startup", argc, argv, run);
}
