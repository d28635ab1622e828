// Frame rate of the real form against bare loops at one client size, in one
// run: each loop runs for a few seconds in a process of its own, and they
// take turns for several rounds so that a disturbance of the machine falls on
// all of them alike. A ratio is the median over the rounds of the ratio
// within a round, so that a round spoilt by other work on the machine weighs
// little.
//
// The bare loops draw the same frame with the same renderer and no toolkit:
// one in a window of the whole client, panels' strip included, and one in a
// window of only the rows above the panels, the image's strip lying below the
// window's bottom edge, which is the least any host can present.
//
//   --size WxH                   the client area (default 800x680)
//   --model 0|1|2 --label TEXT   what is drawn, and its name in the output
//   --seconds S --warmup S --rounds N
//   --reported                   figures without a target of their own
//   --default-heap               also run the form and the bare visible loop
//                                with glibc's heap left as it is
//   --check DIR                  first compare the loops' images (frozen
//                                clock) through files written into DIR; any
//                                pixel of the visible rows that differs fails
//                                (on Wayland, the form under the toolkit's
//                                decoration is set against the others for
//                                the record only)
//   --parts N                    then N rounds of the form and the bare
//                                whole-client loop with glFinish around every
//                                part of a frame: where a frame's time goes
//   --leave-out N                then N rounds of the bare whole-client loop
//                                whole and without each part in turn: what
//                                each part adds to a free-running frame
//   --wayland                    on a Wayland session: the form as the
//                                program makes it there (its own title bar
//                                where the compositor draws none), the
//                                form as one window under the toolkit's
//                                decoration, and as one window without any
//                                (the floor of a toolkit's window), against
//                                the bare Wayland loop of the whole client
//
// With LP_NUM_THREADS set in the environment, every loop gets it.
#include "bench/BenchSupport.h"
#include "tests/fixtures/FindPart.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Loop {
  std::string name;
  std::vector<std::string> command;
  std::vector<double> roundRates;
  std::string window;                        // WxH, as the loop reported it
  std::vector<std::string> environment = {}; // "NAME=value" entries on top of ours
  double Rate() const { return Median(roundRates); }
};

// Ours / reference within each round.
std::vector<double> roundRatios(const Loop& ours, const Loop& reference)
{
  std::vector<double> ratios;
  for (std::size_t round = 0; round < ours.roundRates.size(); ++round)
    ratios.push_back(ours.roundRates[round] / reference.roundRates[round]);
  return ratios;
}

// The median over the rounds of ours / reference within each round.
double roundRatio(const Loop& ours, const Loop& reference)
{
  return Median(roundRatios(ours, reference));
}

// Where the middle half of the rounds' ratios lies: how far one ratio can be
// trusted on a machine that is not standing still.
std::string middleHalf(const Loop& ours, const Loop& reference)
{
  std::vector<double> ratios = roundRatios(ours, reference);
  std::sort(ratios.begin(), ratios.end());
  const auto at = [&](double share) {
    return ratios[std::size_t(share * double(ratios.size() - 1) + 0.5)];
  };
  return "rounds' middle half " + Fixed(at(0.25), 3) + " to " + Fixed(at(0.75), 3);
}

std::vector<std::string> with(std::vector<std::string> command,
                              const std::vector<std::string>& more)
{
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

ChildReport runLoop(const Loop& loop, const std::vector<std::string>& more)
{
  const ChildReport report = RunChild(with(loop.command, more), loop.environment);
  if (report.ExitStatus != 0)
    throw std::runtime_error(loop.name + " failed:\n" + report.Output);
  return report;
}

// A loop's last frame of the image check as drawn, and how it stands on the
// display: found in what the display showed as a whole, every pixel compared.
struct Dumped {
  RgbImage drawn;
  bool found = false;
  std::pair<int, long> shown; // largest channel difference, pixels that differ
  ChildReport report;
};

Dumped dump(const Loop& loop, const std::string& stem)
{
  Dumped result;
  result.report = runLoop(loop, {"--dump", stem});
  result.drawn = ReadPpm(stem + "-drawn.ppm");
  const RgbImage output = ReadPpm(stem + "-shown.ppm");
  if (const auto at = FindPart(output, result.drawn)) {
    result.found = true;
    result.shown = CompareImages(
        result.drawn, output.Part(at->first, at->second, result.drawn.Width, result.drawn.Height));
  }
  return result;
}

std::string shownText(const Loop& loop, const Dumped& dumped)
{
  return loop.name + " " + std::to_string(dumped.drawn.Width) + "x" +
         std::to_string(dumped.drawn.Height) + " " +
         (dumped.found ? std::to_string(dumped.shown.second) + " (" +
                             std::to_string(dumped.shown.first) + ")"
                       : std::string("nowhere on the display"));
}

// The image check at one size. Every loop draws three frames with the clock
// stopped. What the display shows of each loop's window must be that loop's
// frame, every pixel of it, the panels' strip included. The bare loops are
// given the form's own strip, and each one's frame must be the form's over
// the rows its window has: the whole client, or the rows above the strip.
// Frames set against the form's only for the record are in reported. The
// bare loops keep the form's strip for the timed rounds. True when no pixel
// differs where none may.
bool checkImages(const std::string& dir, const std::string& label, const Loop& form,
                 const std::vector<Loop*>& bare, const std::vector<const Loop*>& reported)
{
  std::string stem = label;
  std::replace(stem.begin(), stem.end(), ' ', '-');
  stem = dir + "/" + stem;
  const Dumped formFrame = dump(form, stem + "-form");
  bool same = formFrame.found && formFrame.shown.second == 0;
  std::cout << "image " << label
            << ": pixels the display shows otherwise than the loop drew them (largest channel "
               "difference): "
            << shownText(form, formFrame);

  // The strip: the rows below the image, as the form's own painter drew them.
  const int strip = int(formFrame.report.Number("strip"));
  const std::string stripFile = stem + "-strip.ppm";
  WritePpm(stripFile, formFrame.drawn.Rows(formFrame.drawn.Height - strip, strip));
  std::vector<std::pair<const Loop*, Dumped>> bareFrames;
  for (Loop* loop : bare) {
    loop->command = with(loop->command, {"--panels", stripFile});
    bareFrames.emplace_back(loop, dump(*loop, stem + "-bare-" + std::to_string(bareFrames.size())));
    const Dumped& frame = bareFrames.back().second;
    same = same && frame.found && frame.shown.second == 0;
    std::cout << ", " << shownText(*loop, frame);
  }
  std::vector<std::pair<const Loop*, Dumped>> reportedFrames;
  for (const Loop* loop : reported) {
    reportedFrames.emplace_back(
        loop, dump(*loop, stem + "-reported-" + std::to_string(reportedFrames.size())));
    const Dumped& frame = reportedFrames.back().second;
    same = same && frame.found && frame.shown.second == 0;
    std::cout << ", " << shownText(*loop, frame);
  }
  std::cout << std::endl;

  std::cout << "image " << label << ": pixels that differ from the " << form.name
            << "'s frame (largest channel difference):";
  const auto against = [&](const std::pair<const Loop*, Dumped>& other, bool counts) {
    const RgbImage& image = other.second.drawn;
    if (image.Width != formFrame.drawn.Width || image.Height > formFrame.drawn.Height)
      throw std::runtime_error(other.first->name + "'s frame is not of the form's client");
    const auto [largest, count] = CompareImages(formFrame.drawn.Rows(0, image.Height), image);
    std::cout << ' ' << other.first->name << ' ' << image.Width << 'x' << image.Height << ' '
              << count << " (" << largest << ")" << (counts ? "" : ", reported only") << ';';
    return !counts || count == 0;
  };
  for (const auto& frame : bareFrames)
    same = against(frame, true) && same;
  for (const auto& frame : reportedFrames)
    same = against(frame, false) && same;
  std::cout << std::endl;
  return same;
}

// Mean times of a frame's parts, in milliseconds, one a round.
struct PartTimes {
  std::vector<double> setup, clouds, hud, panels, swap, between, frame;
};

void addParts(PartTimes& times, const ChildReport& report)
{
  times.setup.push_back(report.Number("setup_ms"));
  times.clouds.push_back(report.Number("clouds_ms"));
  times.hud.push_back(report.Number("hud_ms"));
  times.panels.push_back(report.Number("panels_ms"));
  times.swap.push_back(report.Number("swap_ms"));
  times.between.push_back(report.Has("between_ms") ? report.Number("between_ms") : 0);
  times.frame.push_back(1000 * report.Number("seconds") / report.Number("frames"));
}

// One "parts|" line for the summary's second table: where the time of a
// frame goes, medians over the rounds, and the free-running frame beside it.
void printParts(const std::string& label, const std::string& how, const PartTimes& times,
                double freeRunningMs)
{
  const double setup = Median(times.setup), clouds = Median(times.clouds), hud = Median(times.hud),
               panels = Median(times.panels), swap = Median(times.swap),
               between = Median(times.between), frame = Median(times.frame);
  std::cout << "parts " << label << ", " << how << ": clear and camera " << Fixed(setup, 2)
            << " ms, clouds " << Fixed(clouds, 2) << " ms, heads-up text " << Fixed(hud, 2)
            << " ms, panels " << Fixed(panels, 2) << " ms, swap " << Fixed(swap, 2)
            << " ms, toolkit between frames " << Fixed(between, 2) << " ms; frame "
            << Fixed(frame, 2) << " ms, free-running " << Fixed(freeRunningMs, 2) << " ms"
            << std::endl;
  std::cout << "parts|" << label << '|' << how << '|' << Fixed(setup, 2) << '|' << Fixed(clouds, 2)
            << '|' << Fixed(hud, 2) << '|' << Fixed(panels, 2) << '|' << Fixed(swap, 2) << '|'
            << Fixed(between, 2) << '|' << Fixed(frame, 2) << '|' << Fixed(freeRunningMs, 2)
            << std::endl;
}

int run(const Arguments& arguments)
{
  const std::string benchDir = ExecutableDirectory();
  const std::string model = Fixed(arguments.Number("model", 0), 0);
  const std::string size = arguments.Text("size", "800x680");
  const char* threads = std::getenv("LP_NUM_THREADS");
  const std::string label = arguments.Text("label", "model " + model) + " " + size +
                            (threads != nullptr ? std::string(", LP_NUM_THREADS=") + threads : "");
  const std::string seconds = Fixed(arguments.Number("seconds", 2), 2);
  const std::string warmup = Fixed(arguments.Number("warmup", 1), 2);
  const int rounds = int(arguments.Number("rounds", 6));
  const bool wayland = arguments.Flag("wayland");
  const bool reported = arguments.Flag("reported");

  const std::vector<std::string> drawn = {"--model", model, "--size", size};
  const std::string bareProgram =
      benchDir + (wayland ? "/bench_wayland_frames" : "/bench_bare_frames");
  // clang-format off
  std::vector<Loop> loops = {
      {"real form", with({benchDir + "/bench_form_frames"}, drawn), {}, ""},
      {wayland ? "bare Wayland whole client" : "bare whole client", with({bareProgram}, drawn), {},
       ""},
  };
  // clang-format on
  if (wayland) {
    // One window under the toolkit's decoration, which it draws through a
    // buffer of its own and a copy a frame; and one window without, drawn
    // straight into the surface as the bare loop's is, which no title bar
    // of the form's can beat.
    const std::vector<std::string> oneWindow = with(loops[0].command, {"--toolkit-title-bar"});
    // clang-format off
    loops.push_back({"real form, toolkit's decoration", oneWindow, {}, ""});
    loops.push_back({"real form, one window, no decoration", oneWindow, {}, "",
                     {"QT_WAYLAND_DISABLE_WINDOWDECORATION=1"}});
    // clang-format on
  } else {
    loops.push_back({"bare visible rows", with({bareProgram, "--visible"}, drawn), {}, ""});
  }
  const bool defaultHeap = arguments.Flag("default-heap") && !wayland;
  if (defaultHeap) {
    loops.push_back(
        {"real form, default heap", with(loops[0].command, {"--default-heap"}), {}, ""});
    loops.push_back(
        {"bare visible rows, default heap", with(loops[2].command, {"--default-heap"}), {}, ""});
  }

  if (arguments.Flag("check")) {
    const std::string dir = arguments.Text("check", ".");
    std::vector<Loop*> bare;
    for (Loop& loop : loops)
      if (loop.command.front() == bareProgram)
        bare.push_back(&loop);
    bool same = false;
    if (wayland) {
      // The toolkit's buffer under its decoration has an alpha channel, and
      // llvmpipe rounds some blended pixels a little differently there: that
      // form's frame is set against the others for the record only; as
      // shown it must be as drawn all the same.
      same = checkImages(dir, label, loops[0], bare, {&loops[2], &loops[3]});
    } else {
      same = checkImages(dir, label, loops[0], bare, {});
    }
    if (!same) {
      std::cerr << "bench_frames: the display does not show what the loops drew, or the loops "
                   "do not draw the same image\n";
      return 1;
    }
  }

  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < loops.size(); ++turn) {
      Loop& loop = loops[(turn + std::size_t(round)) % loops.size()];
      const ChildReport report = runLoop(loop, {"--seconds", seconds, "--warmup", warmup});
      loop.roundRates.push_back(report.Number("frames") / report.Number("seconds"));
      loop.window = report.Values.count("window") != 0 ? report.Values.at("window") : size;
    }
  }
  for (const Loop& loop : loops) {
    std::cout << "rounds " << label << ", " << loop.name << " (" << loop.window << "):";
    for (double rate : loop.roundRates)
      std::cout << ' ' << Fixed(rate, 1);
    std::cout << " fps" << std::endl;
  }

  const auto compare = [&](const Loop& ours, const Loop& reference, bool target,
                           const std::string& figure) {
    const double ratio = roundRatio(ours, reference);
    std::cout << "frame " << label << ": " << ours.name << " vs " << reference.name << " ("
              << reference.window << "): " << Fixed(ours.Rate(), 1) << " vs "
              << Fixed(reference.Rate(), 1) << " fps (medians)"
              << (target ? ", target >= 0.97" : "") << ", ratio " << Fixed(ratio, 3) << " ("
              << middleHalf(ours, reference) << ")" << std::endl;
    PrintTableRow("frame rate, " + label + ", " + figure, Fixed(ours.Rate(), 1) + " fps",
                  Fixed(reference.Rate(), 1) + " fps", ratio,
                  target && !reported ? Goal::AtLeast : Goal::Report, 0.97);
  };
  if (wayland) {
    compare(loops[0], loops[1], true, "Wayland, vs bare Wayland " + loops[1].window);
    compare(loops[2], loops[1], false,
            "Wayland, one window under the toolkit's decoration, vs bare Wayland " +
                loops[1].window);
    compare(loops[3], loops[1], false,
            "Wayland, floor: one window, no decoration, vs bare Wayland " + loops[1].window);
    compare(loops[0], loops[3], false, "Wayland, vs the floor");
  } else {
    compare(loops[0], loops[2], true, "vs bare visible rows " + loops[2].window);
    compare(loops[0], loops[1], false, "vs bare whole client " + loops[1].window);
    // The floor against itself: what presenting the strip's rows costs a
    // loop that does nothing else differently.
    compare(loops[2], loops[1], false,
            "floor: bare visible rows " + loops[2].window + " vs bare whole client");
  }
  if (defaultHeap) {
    compare(loops[3], loops[4], false, "both with glibc's default heap, vs bare visible rows");
    compare(loops[0], loops[3], false, "real form, padded heap vs default heap");
  }

  // Where the time goes, timed: the form and the bare whole-client loop take
  // turns, each part finished on its own.
  const int partRounds = int(arguments.Number("parts", 0));
  if (partRounds > 0) {
    PartTimes formParts, bareParts;
    for (int round = 0; round < partRounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool form = (turn + round) % 2 == 0;
        const Loop& loop = loops[form ? 0 : 1];
        const ChildReport report =
            runLoop(loop, {"--parts", "--seconds", seconds, "--warmup", warmup});
        addParts(form ? formParts : bareParts, report);
      }
    }
    printParts(label, "real form, glFinish around parts", formParts, 1000 / loops[0].Rate());
    printParts(label, "bare, glFinish around parts", bareParts, 1000 / loops[1].Rate());
  }

  // Where the time goes, left out: the bare whole-client loop free-running,
  // and again without one part a time, taking turns; a part's cost is the
  // frame time it adds, within a round.
  const int leaveOutRounds = int(arguments.Number("leave-out", 0));
  if (leaveOutRounds > 0) {
    const std::vector<std::string> parts = {"", "clouds", "hud", "panels", "swap"};
    std::vector<std::vector<double>> frameMs(parts.size());
    for (int round = 0; round < leaveOutRounds; ++round) {
      for (std::size_t turn = 0; turn < parts.size(); ++turn) {
        const std::string& part = parts[(turn + std::size_t(round)) % parts.size()];
        std::vector<std::string> more = {"--seconds", seconds, "--warmup", warmup};
        if (!part.empty())
          more = with(more, {"--without", part});
        const ChildReport report = runLoop(loops[1], more);
        frameMs[(turn + std::size_t(round)) % parts.size()].push_back(
            1000 * report.Number("seconds") / report.Number("frames"));
      }
    }
    std::vector<double> costs;
    for (std::size_t part = 1; part < parts.size(); ++part) {
      std::vector<double> added;
      for (int round = 0; round < leaveOutRounds; ++round)
        added.push_back(frameMs[0][std::size_t(round)] - frameMs[part][std::size_t(round)]);
      costs.push_back(Median(added));
    }
    const double frame = Median(frameMs[0]);
    const double rest = frame - costs[0] - costs[1] - costs[2] - costs[3];
    std::cout << "parts " << label << ", bare, each part left out: clear and camera (the rest) "
              << Fixed(rest, 2) << " ms, clouds " << Fixed(costs[0], 2) << " ms, heads-up text "
              << Fixed(costs[1], 2) << " ms, panels " << Fixed(costs[2], 2) << " ms, swap "
              << Fixed(costs[3], 2) << " ms; frame " << Fixed(frame, 2) << " ms" << std::endl;
    std::cout << "parts|" << label << "|bare, each part left out|" << Fixed(rest, 2) << '|'
              << Fixed(costs[0], 2) << '|' << Fixed(costs[1], 2) << '|' << Fixed(costs[2], 2) << '|'
              << Fixed(costs[3], 2) << "|-|" << Fixed(frame, 2) << '|' << Fixed(frame, 2)
              << std::endl;
  }
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_frames", argc, argv, run);
}
