// Frame rate of the real form against the two bare loops, in one run: each
// loop runs for a few seconds in a process of its own, and the three take
// turns for several rounds so that a disturbance of the machine falls on all
// of them alike. A ratio is the median over the rounds of the ratio within a
// round, so that a round spoilt by other work on the machine weighs little.
//
//   --model 0|1|2 --label TEXT   what is drawn, and its name in the output
//   --seconds S --warmup S --rounds N
//   --reported                   figures without a target of their own
//   --default-heap               also run the form and the bare visible loop
//                                with glibc's heap left as it is
//   --check DIR                  first compare the three loops' images (frozen
//                                clock) through files written into DIR
//
// With LP_NUM_THREADS set in the environment, every loop gets it.
#include "bench/BenchSupport.h"
#include "shell/FormDescription.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The form's client area and the strip of its two bottom panels, which
// covers the bottom rows of the image.
constexpr int kClientWidth = FormDescription::kClientWidth;
constexpr int kClientHeight = FormDescription::kClientHeight;
constexpr int kHiddenStrip = FormDescription::kPanel1Height + FormDescription::kBakPanelHeight;

struct Loop {
  const char* name;
  std::vector<std::string> command;
  std::vector<double> roundRates;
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
        const int pa = a.rgb[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3 + std::size_t(c)];
        const int pb = b.rgb[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 3 + std::size_t(c)];
        const int difference = std::abs(pa - pb);
        largest = std::max(largest, difference);
        differs = differs || difference != 0;
      }
      differing += differs ? 1 : 0;
    }
  }
  return {largest, differing};
}

bool checkImages(const std::string& dir, const std::string& model, const std::string& label,
                 const std::string& benchDir)
{
  const std::string ours = dir + "/form-" + model + ".ppm";
  const std::string full = dir + "/bare-full-" + model + ".ppm";
  const std::string visible = dir + "/bare-visible-" + model + ".ppm";
  const std::string size = std::to_string(kClientWidth) + "x";
  const ChildReport reports[] = {
      RunChild({benchDir + "/bench_form_frames", "--model", model, "--dump", ours}),
      RunChild({benchDir + "/bench_bare_frames", "--model", model, "--size",
                size + std::to_string(kClientHeight), "--dump", full}),
      RunChild({benchDir + "/bench_bare_frames", "--model", model, "--size",
                size + std::to_string(kClientHeight - kHiddenStrip), "--strip",
                std::to_string(kHiddenStrip), "--dump", visible}),
  };
  for (const ChildReport& report : reports) {
    if (report.ExitStatus != 0)
      throw std::runtime_error("a loop could not write its image:\n" + report.Output);
  }
  const Image oursImage = readPpm(ours), fullImage = readPpm(full), visibleImage = readPpm(visible);
  const int width = kClientWidth, height = kClientHeight - kHiddenStrip;
  for (const Image* image : {&oursImage, &fullImage, &visibleImage}) {
    if (image->width < width || image->height < height)
      throw std::runtime_error("an image is smaller than the visible rows");
  }
  const auto [fullLargest, fullCount] = compareTop(oursImage, fullImage, width, height);
  const auto [visibleLargest, visibleCount] = compareTop(oursImage, visibleImage, width, height);
  std::cout << "image " << label << ": " << width << "x" << height
            << " visible rows, pixels that differ from the real form's (largest channel "
               "difference): bare full window "
            << fullCount << " (" << fullLargest << "), bare visible window " << visibleCount << " ("
            << visibleLargest << ")" << std::endl;
  return fullLargest <= 2 && visibleLargest <= 2;
}

int run(const Arguments& arguments)
{
  const std::string benchDir = ExecutableDirectory();
  const std::string model = Fixed(arguments.Number("model", 0), 0);
  const std::string label = arguments.Text("label", "model " + model);
  const std::string seconds = Fixed(arguments.Number("seconds", 2), 2);
  const std::string warmup = Fixed(arguments.Number("warmup", 1), 2);
  const int rounds = int(arguments.Number("rounds", 6));
  const char* threads = std::getenv("LP_NUM_THREADS");
  const std::string threadNote = threads != nullptr ? std::string(", LP_NUM_THREADS=") + threads : "";

  if (arguments.Flag("check") &&
      !checkImages(arguments.Text("check", "."), model, label + threadNote, benchDir)) {
    std::cerr << "bench_frames: the loops do not draw the same image\n";
    return 1;
  }

  const std::string width = std::to_string(kClientWidth);
  std::vector<Loop> loops = {
      {"real form", {benchDir + "/bench_form_frames", "--model", model}, {}},
      {"bare full", {benchDir + "/bench_bare_frames", "--model", model, "--size",
                     width + "x" + std::to_string(kClientHeight)}, {}},
      {"bare visible", {benchDir + "/bench_bare_frames", "--model", model, "--size",
                        width + "x" + std::to_string(kClientHeight - kHiddenStrip), "--strip",
                        std::to_string(kHiddenStrip)}, {}},
  };
  const bool defaultHeap = arguments.Flag("default-heap");
  if (defaultHeap) {
    loops.push_back({"real form, default heap",
                     {benchDir + "/bench_form_frames", "--model", model, "--default-heap"}, {}});
    loops.push_back({"bare visible, default heap",
                     {benchDir + "/bench_bare_frames", "--model", model, "--size",
                      width + "x" + std::to_string(kClientHeight - kHiddenStrip), "--strip",
                      std::to_string(kHiddenStrip), "--default-heap"}, {}});
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < loops.size(); ++turn) {
      Loop& loop = loops[(turn + std::size_t(round)) % loops.size()];
      std::vector<std::string> command = loop.command;
      command.insert(command.end(), {"--seconds", seconds, "--warmup", warmup});
      const ChildReport report = RunChild(command);
      if (report.ExitStatus != 0)
        throw std::runtime_error(std::string(loop.name) + " failed:\n" + report.Output);
      loop.roundRates.push_back(report.Number("frames") / report.Number("seconds"));
    }
  }
  for (const Loop& loop : loops) {
    std::cout << "rounds " << label << threadNote << ", " << loop.name << ":";
    for (double rate : loop.roundRates)
      std::cout << ' ' << Fixed(rate, 1);
    std::cout << " fps" << std::endl;
  }

  const Loop& ours = loops[0];
  struct Against {
    const Loop& bare;
    const char* what;
    double target;
  };
  const std::string visibleSize = width + "x" + std::to_string(kClientHeight - kHiddenStrip);
  const std::string fullSize = width + "x" + std::to_string(kClientHeight);
  const Against comparisons[] = {
      {loops[1], "bare window of the whole client, every row shaded", 1.05},
      {loops[2], "bare window of the visible rows, same viewport", 0.97},
  };
  for (const Against& against : comparisons) {
    const double ratio = roundRatio(ours, against.bare);
    const std::string size = &against.bare == &loops[1] ? fullSize : visibleSize;
    std::cout << "frame " << label << threadNote << ": real form vs " << against.what << " ("
              << size << "): " << Fixed(ours.Rate(), 1) << " vs " << Fixed(against.bare.Rate(), 1)
              << " fps (medians), target >= " << Fixed(against.target, 2) << ", ratio "
              << Fixed(ratio, 3) << " (" << middleHalf(ours, against.bare) << ")" << std::endl;
    PrintTableRow("frame rate, " + label + threadNote + ", vs bare " + size,
                  Fixed(ours.Rate(), 1) + " fps", Fixed(against.bare.Rate(), 1) + " fps", ratio,
                  arguments.Flag("reported") ? Goal::Report : Goal::AtLeast, against.target);
  }
  // The floor against itself: what shading the hidden rows costs a loop
  // that does nothing else differently. Ours cannot gain more than this by
  // leaving them out.
  const double hiddenRows = roundRatio(loops[2], loops[1]);
  std::cout << "frame " << label << threadNote << ": bare visible (" << visibleSize
            << ") vs bare full (" << fullSize << "): " << Fixed(loops[2].Rate(), 1) << " vs "
            << Fixed(loops[1].Rate(), 1) << " fps, ratio " << Fixed(hiddenRows, 3) << " ("
            << middleHalf(loops[2], loops[1]) << ")" << std::endl;
  PrintTableRow("frame rate, " + label + threadNote + ", floor: bare " + visibleSize +
                    " vs bare " + fullSize,
                Fixed(loops[2].Rate(), 1) + " fps", Fixed(loops[1].Rate(), 1) + " fps", hiddenRows,
                Goal::Report, 0);
  if (defaultHeap) {
    const Loop& oursBefore = loops[3];
    const Loop& bareBefore = loops[4];
    std::cout << "frame " << label << threadNote << ", glibc's default heap in both: real form vs bare "
              << visibleSize << ": " << Fixed(oursBefore.Rate(), 1) << " vs "
              << Fixed(bareBefore.Rate(), 1) << " fps, ratio "
              << Fixed(roundRatio(oursBefore, bareBefore), 3) << std::endl;
    PrintTableRow("frame rate, " + label + threadNote + ", both with default heap, vs bare " +
                      visibleSize,
                  Fixed(oursBefore.Rate(), 1) + " fps", Fixed(bareBefore.Rate(), 1) + " fps",
                  roundRatio(oursBefore, bareBefore), Goal::Report, 0);
    std::cout << "frame " << label << threadNote << ": real form, padded heap vs default heap: "
              << Fixed(ours.Rate(), 1) << " vs " << Fixed(oursBefore.Rate(), 1) << " fps, ratio "
              << Fixed(roundRatio(ours, oursBefore), 3) << std::endl;
    PrintTableRow("frame rate, " + label + threadNote + ", real form padded heap, vs default heap",
                  Fixed(ours.Rate(), 1) + " fps", Fixed(oursBefore.Rate(), 1) + " fps",
                  roundRatio(ours, oursBefore), Goal::Report, 0);
  }
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_frames", argc, argv, run);
}
