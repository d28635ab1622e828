#pragma once
// The program's command line, read before any window or GL work, so that
// --help and a bad option need no display. Plain values, read the same way
// whichever host runs the demo; a host's toolkit options (Qt's -platform,
// -geometry, -display and the like) are let through for it.
#include "app/OptionValues.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RunOptions {
  std::optional<ClientSize> Size; // the client area, logical pixels
  bool FullScreen = false;
  int SwapInterval = 0; // vertical blanks between presentations
  std::optional<long long> Frames;
  std::optional<double> Seconds;
  bool Benchmark = false;   // the report printed when the run ends
  std::string Results;      // the report as JSON, or empty
  std::string Screenshot;   // a PNG of the image area, or empty
  bool FrozenClock = false; // every frame lasts 0 s
  double StartTime = 0;     // the clouds' clock before the first frame, seconds
  bool Validate = false;    // each model's frame against the reference images
  // The host's own options as they were given, by name without dashes, in
  // their order; an option without a value has an empty one.
  std::vector<std::pair<std::string, std::string>> HostOptions;

  bool Timed() const { return Frames || Seconds; }
  // A run that ends by itself; it draws on while its window is hidden.
  bool HasLength() const { return Timed() || !Screenshot.empty(); }
  bool Measured() const { return Benchmark || !Results.empty(); }
  // The value the host's option was last given, or empty.
  std::string HostOption(std::string_view name) const;
};

struct CommandLine {
  // Set when the program is to end at once: with this status, after the
  // texts (help or version on standard output, an error on standard error).
  std::optional<int> ExitStatus;
  std::string Output;
  std::string Error;
  RunOptions Options;

  // Where the program is to end at once, prints the texts, each on its
  // stream and flushed, and returns the status to end with.
  std::optional<int> EndsAtOnce() const;
};

constexpr int kUsageStatus = 2;

// An option of the host's toolkit, which the command line lets through.
struct HostOption {
  const char* Name;
  bool TakesValue;
};

// arguments as the program got them, the program's name first. An option is
// written with one dash or two ("-size", "--size"), its value after it or
// after "=" ("--size 640x480", "--size=640x480"); a later one wins over an
// earlier one; "--" ends the options. The files to be written are checked
// here too, before any window: their folder must exist and let them be
// written. Names without a folder are taken from the current directory.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments,
                            std::span<const HostOption> hostOptions = {});
