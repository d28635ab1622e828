// The Windows program's frame rate under wine against a bare Win32 loop that
// hosts the same renderer, at one client size, and its start-up against the
// Linux form's. Run inside a wine session (scripts/wine-session.sh), which
// gives the X server and the prefix; the Windows programs come from a cross
// build with the benchmarks (the windows preset, NUBIVENT_BENCH on).
//
// First the image check, with the clock stopped: nubivent.exe's own
// screenshot (the image above the panels) and the bare loops' frames as
// drawn must be the same image to the pixel, over the rows each window has;
// and what the display shows of each program's window, read back from the X
// server while the program holds that frame on screen, must be what it drew.
// Then rounds in turns, as the Linux figures take them: nubivent.exe
// itself, timed by its own report (--seconds, --results), and the bare loop
// in a window of the rows above the panels (the target's reference) and of
// the whole client. Both leave the first frame out, which takes in start-up.
//
//   --windows DIR       the cross build: nubivent.exe, the bench programs,
//                       the DLL and the data side by side
//   --size WxH          the client area (default 800x680)
//   --rounds N --seconds S
//   --check DIR         where the image check's files go (the check is run
//                       whenever this is given)
//   --startup N         instead: N starts of the Windows form and of the
//                       Linux form (bench_form_frames beside this driver)
//                       in turns, each timed from the spawn to its first
//                       frame presented
#include "bench/BenchSupport.h"
#include "bench/StbImage.h"
#include "tests/fixtures/FindPart.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string wine()
{
  const char* given = std::getenv("WINE");
  return given != nullptr && *given != '\0' ? given : "/usr/lib/wine/wine64";
}

std::vector<std::string> with(std::vector<std::string> command,
                              const std::vector<std::string>& more)
{
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

ChildReport runWindows(const std::string& name, const std::vector<std::string>& command)
{
  const ChildReport report = RunChild(with({wine()}, command));
  if (report.ExitStatus != 0)
    throw std::runtime_error(name + " failed with status " + std::to_string(report.ExitStatus) +
                             ":\n" + report.Output);
  return report;
}

// A Windows program ends its lines with CR LF.
std::string value(const ChildReport& report, const std::string& key)
{
  if (!report.Has(key))
    throw std::runtime_error("the program reported no \"" + key + "\":\n" + report.Output);
  std::string text = report.Values.at(key);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::string readFile(const std::string& fileName)
{
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + fileName);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A top-level number of the run's JSON report.
double jsonNumber(const std::string& json, const std::string& key)
{
  std::smatch match;
  if (!std::regex_search(json, match, std::regex("\"" + key + "\": *([0-9.]+)")))
    throw std::runtime_error("the report has no \"" + key + "\":\n" + json);
  return std::stod(match[1].str());
}

// Runs a Windows program that holds its frame on screen for a while, and
// meanwhile reads what the display shows until the frame is found there.
// The pixels that differ from the frame where it was found (largest channel
// difference), or nothing when it was never found while the program ran.
std::optional<std::pair<int, long>> shownWhileRunning(const std::string& name,
                                                      const std::vector<std::string>& command,
                                                      const RgbImage& drawn,
                                                      const std::string& shotFile)
{
  std::atomic<bool> ended = false;
  ChildReport report;
  std::exception_ptr failure;
  std::thread program([&] {
    try {
      report = RunChild(with({wine()}, command));
    } catch (...) {
      failure = std::current_exception();
    }
    ended = true;
  });
  std::optional<std::pair<int, long>> shown;
  std::exception_ptr readFailure;
  try {
    const std::string shoot = ExecutableDirectory() + "/bench_shoot";
    while (!ended && !shown) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (RunChild({shoot, shotFile}).ExitStatus != 0)
        continue;
      const RgbImage output = ReadPpm(shotFile);
      if (const auto at = FindPart(output, drawn))
        shown = CompareImages(drawn, output.Part(at->first, at->second, drawn.Width, drawn.Height));
    }
  } catch (...) {
    // The program still runs its frames out before the failure is passed on.
    readFailure = std::current_exception();
  }
  program.join();
  for (const std::exception_ptr& error : {readFailure, failure})
    if (error)
      std::rethrow_exception(error);
  if (report.ExitStatus != 0)
    throw std::runtime_error(name + " failed with status " + std::to_string(report.ExitStatus) +
                             ":\n" + report.Output);
  return shown;
}

std::string shownText(const std::optional<std::pair<int, long>>& shown)
{
  return shown ? std::to_string(shown->second) + " (" + std::to_string(shown->first) + ")"
               : std::string("nowhere on the display");
}

struct Programs {
  std::string form, bare, startup;
};

// The image check at one size; true when no pixel differs where none may.
bool checkImages(const Programs& programs, const std::string& size, const std::string& dir,
                 const std::string& label)
{
  const std::string stem = dir + "/windows-" + size;
  // The form's own screenshot: the image above the panels, after the first
  // frame.
  const std::string formFile = stem + "-form.png";
  runWindows("nubivent.exe",
             {programs.form, "--frozen-clock", "--size", size, "--screenshot", formFile});
  const RgbImage form = ReadPng(formFile);

  const auto bareDrawn = [&](const std::string& file, bool visible) {
    std::vector<std::string> command = {programs.bare, "--size", size, "--dump", file};
    if (visible)
      command.push_back("--visible");
    runWindows("bench_bare_win32.exe", command);
    return ReadPpm(file);
  };
  const RgbImage visible = bareDrawn(stem + "-bare-visible.ppm", true);
  const RgbImage whole = bareDrawn(stem + "-bare-whole.ppm", false);
  if (visible.Width != form.Width || visible.Height != form.Height)
    throw std::runtime_error("the bare loop's visible rows are not the size of the form's image");
  if (whole.Width != form.Width || whole.Height < form.Height)
    throw std::runtime_error("the bare loop's client is not the form's");
  const auto drawnVisible = CompareImages(form, visible);
  // The whole client's strip is plain fills, not the form's painted panels:
  // only the rows above it are the same image.
  const auto drawnWhole = CompareImages(form, whole.Rows(0, form.Height));
  std::cout << "image " << label
            << ": pixels that differ from nubivent.exe's image (largest channel difference): "
               "bare visible rows "
            << visible.Width << 'x' << visible.Height << ' ' << drawnVisible.second << " ("
            << drawnVisible.first << "); bare whole client, rows above the panels "
            << drawnWhole.second << " (" << drawnWhole.first << ')' << std::endl;

  // On the display: each program holds its stopped frame for a few hundred
  // frames, while the X server's root window is read until the frame is
  // found on it.
  const auto formShown = shownWhileRunning(
      "nubivent.exe", {programs.form, "--frozen-clock", "--size", size, "--frames", "400"}, form,
      stem + "-form-shown.ppm");
  const auto visibleShown = shownWhileRunning(
      "bench_bare_win32.exe",
      {programs.bare, "--size", size, "--visible", "--dump", stem + "-held.ppm", "--hold", "400"},
      visible, stem + "-bare-shown.ppm");
  std::cout << "image " << label
            << ": pixels the display shows otherwise than drawn (largest channel difference): "
               "nubivent.exe "
            << shownText(formShown) << ", bare visible rows " << shownText(visibleShown)
            << std::endl;
  const auto clean = [](const std::optional<std::pair<int, long>>& shown) {
    return shown && shown->second == 0;
  };
  return drawnVisible.second == 0 && drawnWhole.second == 0 && clean(formShown) &&
         clean(visibleShown);
}

struct Loop {
  std::string name;
  std::vector<double> rates;
  std::string window;
};

double roundRatio(const Loop& ours, const Loop& reference, std::string& middleHalf)
{
  std::vector<double> ratios;
  for (std::size_t round = 0; round < ours.rates.size(); ++round)
    ratios.push_back(ours.rates[round] / reference.rates[round]);
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double share) {
    return sorted[std::size_t(share * double(sorted.size() - 1) + 0.5)];
  };
  middleHalf = "rounds' middle half " + Fixed(at(0.25), 3) + " to " + Fixed(at(0.75), 3);
  return Median(ratios);
}

int frameRates(const Arguments& arguments, const Programs& programs)
{
  const std::string size = arguments.Text("size", "800x680");
  const std::string label = "Windows under wine, sky " + size;
  const std::string seconds = Fixed(arguments.Number("seconds", 2), 2);
  const int rounds = int(arguments.Number("rounds", 6));

  if (arguments.Flag("check") &&
      !checkImages(programs, size, arguments.Text("check", "."), label)) {
    std::cerr << "bench_wine_frames: the display does not show what the programs drew, or they "
                 "do not draw the same image\n";
    return 1;
  }

  const std::string results = arguments.Text("check", ".") + "/windows-run.json";
  std::vector<Loop> loops = {{"nubivent.exe", {}, size},
                             {"bare Win32 visible rows", {}, ""},
                             {"bare Win32 whole client", {}, ""}};
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < loops.size(); ++turn) {
      const std::size_t which = (turn + std::size_t(round)) % loops.size();
      Loop& loop = loops[which];
      if (which == 0) {
        runWindows("nubivent.exe",
                   {programs.form, "--size", size, "--seconds", seconds, "--results", results});
        const std::string json = readFile(results);
        loop.rates.push_back(jsonNumber(json, "frames") / jsonNumber(json, "seconds"));
      } else {
        std::vector<std::string> command = {programs.bare, "--size", size, "--seconds", seconds};
        if (which == 1)
          command.push_back("--visible");
        const ChildReport report = runWindows("bench_bare_win32.exe", command);
        loop.rates.push_back(report.Number("frames") / report.Number("seconds"));
        loop.window = value(report, "window");
      }
    }
  }
  for (const Loop& loop : loops) {
    std::cout << "rounds " << label << ", " << loop.name << " (" << loop.window << "):";
    for (const double rate : loop.rates)
      std::cout << ' ' << Fixed(rate, 1);
    std::cout << " fps" << std::endl;
  }
  const auto compare = [&](const Loop& ours, const Loop& reference, bool target,
                           const std::string& figure) {
    std::string middleHalf;
    const double ratio = roundRatio(ours, reference, middleHalf);
    std::cout << "frame " << label << ": " << ours.name << " vs " << reference.name << " ("
              << reference.window << "): " << Fixed(Median(ours.rates), 1) << " vs "
              << Fixed(Median(reference.rates), 1) << " fps (medians)"
              << (target ? ", target >= 0.97" : "") << ", ratio " << Fixed(ratio, 3) << " ("
              << middleHalf << ")" << std::endl;
    PrintTableRow("frame rate, " + label + ", " + figure, Fixed(Median(ours.rates), 1) + " fps",
                  Fixed(Median(reference.rates), 1) + " fps", ratio,
                  target ? Goal::AtLeast : Goal::Report, 0.97);
  };
  compare(loops[0], loops[1], true, "vs bare Win32 visible rows " + loops[1].window);
  compare(loops[0], loops[2], false, "vs bare Win32 whole client " + loops[2].window);
  compare(loops[1], loops[2], false,
          "floor: bare Win32 visible rows " + loops[1].window + " vs whole client");
  return 0;
}

std::int64_t rawNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int startup(const Arguments& arguments, const Programs& programs)
{
  const int rounds = int(arguments.Number("startup", 9));
  const std::string linuxForm = ExecutableDirectory() + "/bench_form_frames";
  std::vector<double> windows, linux;
  // One start of each first, untimed: the first start of a session reads
  // everything from disk and sets up what later starts find ready.
  runWindows("bench_form_startup.exe", {programs.startup});
  RunChild({linuxForm, "--startup"});
  for (int round = 0; round < 2 * rounds; ++round) {
    if ((round % 2 == 0) == (round / 2 % 2 == 0)) {
      // The performance counter under wine runs on CLOCK_MONOTONIC_RAW, which
      // drifts from CLOCK_MONOTONIC by far less than a start takes.
      const std::int64_t offset = rawNanoseconds() - MonotonicNanoseconds();
      const ChildReport report = runWindows("bench_form_startup.exe", {programs.startup});
      const std::int64_t ended = rawNanoseconds();
      const double presented = report.Number("presented_ns");
      const auto spawned = double(report.SpawnedAt + offset);
      // A counter on another clock would put the frame outside the run.
      if (presented <= spawned || presented >= double(ended))
        throw std::runtime_error("the Windows form's first frame lies outside its run: the "
                                 "performance counter is not CLOCK_MONOTONIC_RAW here");
      windows.push_back((presented - spawned) / 1e6);
    } else {
      const ChildReport report = RunChild({linuxForm, "--startup"});
      if (report.ExitStatus != 0)
        throw std::runtime_error("bench_form_frames failed:\n" + report.Output);
      linux.push_back((report.Number("presented_ns") - double(report.SpawnedAt)) / 1e6);
    }
  }
  const auto list = [](const std::vector<double>& values) {
    std::string text;
    for (const double value : values)
      text += ' ' + Fixed(value, 0);
    return text;
  };
  std::cout << "startup Windows under wine: the Windows form" << list(windows)
            << " ms; the Linux form on the same X server" << list(linux) << " ms" << std::endl;
  PrintTableRow("start-up to the first frame, Windows form under wine vs Linux form, X11, 800x680",
                Fixed(Median(windows), 0) + " ms", Fixed(Median(linux), 0) + " ms",
                Median(windows) / Median(linux), Goal::Report, 0);
  return 0;
}

int run(const Arguments& arguments)
{
  const std::string dir = arguments.Text("windows", "");
  if (dir.empty())
    throw std::invalid_argument("--windows names the cross build's folder");
  const Programs programs{dir + "/nubivent.exe", dir + "/bench_bare_win32.exe",
                          dir + "/bench_form_startup.exe"};
  return arguments.Flag("startup") ? startup(arguments, programs) : frameRates(arguments, programs);
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_wine_frames", argc, argv, run);
}
