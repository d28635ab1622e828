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
//                                (on Wayland, only against the form without
//                                its decoration)
//   --parts N                    then N rounds of the form and the bare
//                                whole-client loop with glFinish around every
//                                part of a frame: where a frame's time goes
//   --leave-out N                then N rounds of the bare whole-client loop
//                                whole and without each part in turn: what
//                                each part adds to a free-running frame
//   --wayland                    on a Wayland session: the form, decorated
//                                and not, against the bare Wayland loop of
//                                the whole client, reported only
//
// With LP_NUM_THREADS set in the environment, every loop gets it.
#include "bench/BenchSupport.h"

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

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

Image readPpm(const std::string& fileName)
{
  std::ifstream file(fileName, std::ios::binary);
  std::string magic;
  int maximum = 0;
  Image image;
  file >> magic >> image.width >> image.height >> maximum;
  file.get();
  if (!file || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0)
    throw std::runtime_error(fileName + " is not a binary 8-bit PPM");
  image.rgb.resize(std::size_t(image.width) * std::size_t(image.height) * 3);
  file.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  if (!file)
    throw std::runtime_error(fileName + " ends early");
  return image;
}

// Largest difference of one channel over the rows both images have at the
// top, and how many pixels differ at all.
std::pair<int, long> compareTop(const Image& a, const Image& b, int width, int height)
{
  int largest = 0;
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool differs = false;
      for (int c = 0; c < 3; ++c) {
        const int pa =
            a.rgb[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3 + std::size_t(c)];
        const int pb =
            b.rgb[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 3 + std::size_t(c)];
        const int difference = std::abs(pa - pb);
        largest = std::max(largest, difference);
        differs = differs || difference != 0;
      }
      differing += differs ? 1 : 0;
    }
  }
  return {largest, differing};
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

// Each bare loop's image against the form's, over the form's image: the
// visible rows. True when no pixel differs.
bool checkImages(const std::string& dir, const std::string& label, const Loop& form,
                 const std::vector<const Loop*>& bare)
{
  std::string stem = label;
  std::replace(stem.begin(), stem.end(), ' ', '-');
  const std::string formFile = dir + "/form-" + stem + ".ppm";
  runLoop(form, {"--dump", formFile});
  const Image formImage = readPpm(formFile);
  std::cout << "image " << label << ": " << formImage.width << "x" << formImage.height
            << " visible rows, pixels that differ from the " << form.name
            << "'s (largest channel difference):";
  bool same = true;
  for (std::size_t index = 0; index < bare.size(); ++index) {
    const std::string file = dir + "/bare-" + std::to_string(index) + "-" + stem + ".ppm";
    runLoop(*bare[index], {"--dump", file});
    const Image image = readPpm(file);
    if (image.width < formImage.width || image.height < formImage.height)
      throw std::runtime_error(bare[index]->name + "'s image is smaller than the visible rows");
    const auto [largest, count] = compareTop(formImage, image, formImage.width, formImage.height);
    std::cout << (index == 0 ? " " : ", ") << bare[index]->name << " " << count << " (" << largest
              << ")";
    same = same && count == 0;
  }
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
  const bool reported = arguments.Flag("reported") || wayland;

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
    // The toolkit draws a window decoration on weston, through a buffer of
    // its own and a copy a frame; without it the form draws straight into
    // its window, as the bare loop does.
    // clang-format off
    loops.push_back({"real form, no decoration", loops[0].command, {}, "",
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
    bool same = false;
    if (wayland) {
      // The toolkit's buffer under the decoration has an alpha channel, and
      // llvmpipe rounds some blended pixels a little differently there: the
      // decorated form's count is reported only.
      checkImages(dir, label, loops[0], {&loops[1]});
      same = checkImages(dir, label, loops[2], {&loops[1]});
    } else {
      same = checkImages(dir, label, loops[0], {&loops[1], &loops[2]});
    }
    if (!same) {
      std::cerr << "bench_frames: the loops do not draw the same image\n";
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
    compare(loops[0], loops[1], false, "Wayland, vs bare Wayland " + loops[1].window);
    compare(loops[2], loops[1], false,
            "Wayland, no decoration, vs bare Wayland " + loops[1].window);
    compare(loops[0], loops[2], false, "Wayland, decorated vs not");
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
