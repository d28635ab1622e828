#include "app/CommandLine.h"

#include "app/Validation.h"
#include "os/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr const char* kProgram = "nubivent";

// The program's own options, in the order --help lists them.
struct Option {
  // Matched without regard to the number of dashes, so "--h" and "-help" work as well as "-h" and
  // "--help".
  const char* shortName; // or nullptr
  const char* name;
  // Also decides the parsing: with a name here, split() takes a value from after "=" or from the
  // next argument; with nullptr, a value after "=" is a mistake.
  const char* valueName; // nullptr for an option without a value
  const char* description;
};
// clang-format off
constexpr Option kOptions[] = {
    {"h", "help", nullptr, "Show this help and end."},
    {nullptr, "version", nullptr, "Show the version and end."},
    {nullptr, "size", "WxH",
     "The image area and panels together, in logical pixels, each side 1 to 16384 (default "
     "800x680)."},
    {nullptr, "fullscreen", nullptr, "Start full screen (F11 toggles it)."},
    {nullptr, "swap-interval", "N",
     "Vertical blanks to wait for between frames, 0 to 8: 0 (the default) draws as fast as "
     "possible, 1 follows the display where the driver offers it."},
    {nullptr, "frames", "N",
     "Draw N frames, then end as Escape does. A run with a length (--frames, --seconds, "
     "--screenshot) draws on while its window is hidden, so it ends on time; its frames count "
     "whether they were seen or not."},
    {nullptr, "seconds", "S",
     "Run for S seconds (above 0) from the first frame, then end as Escape does."},
    {nullptr, "benchmark", nullptr,
     "When the run ends, print the frames, seconds, mean, median, 1 % low and 99th percentile "
     "frame time, renderer, GL version and window size."},
    {nullptr, "results", "FILE.json",
     "When the run ends, write the same report to FILE.json as JSON."},
    {nullptr, "screenshot", "FILE.png",
     "Save the image area as a PNG after the run (after the first frame when the run has no "
     "length), then end."},
    {nullptr, "frozen-clock", nullptr,
     "Stop the frame clock: every frame lasts 0 s, so the clouds stand still and every run draws "
     "the same images, for screenshots to compare. A run then takes its length from --frames, "
     "not --seconds, which is refused with it."},
    {nullptr, "start-time", "SECONDS",
     "Start the clouds' clock at SECONDS (0 or more, default 0) instead of 0, to see now how a "
     "long run looks; with --frozen-clock, the picture at that time."},
    {nullptr, "validate", nullptr,
     "Check that this driver draws the clouds right: draw the frozen-clock frame of each model "
     "(sky, quad, torus) at 800x680, compare each with the reference image installed with the "
     "program, print \"ok\" or the share of its pixels that are off and by how much, and end with "
     "status 0 when every model is ok, 1 otherwise. It takes none of the options above."},
};
// clang-format on

constexpr const char* kDescription = "Animated procedural clouds in real time. Without options "
                                     "the demo runs until its window is closed or Escape is "
                                     "pressed.";
constexpr const char* kKeys =
    "Keys: Escape ends; + cycles the sky, quad and torus; 1 and 2 lower and\n"
    "raise the first cloud scale, 3 and 4 the second; Page Up and Page Down\n"
    "tilt the camera; F11 toggles full screen. A click on a colour panel picks\n"
    "its colour.\n";
// The end of a run, and the status each way of ending gives.
constexpr const char* kExitStatus =
    "Exit status: 0 once the window is closed or the run's length is reached;\n"
    "1 without a display to draw on, for files that could not be written, or\n"
    "when --validate finds a model drawn wrongly; 2 for a bad option. Ctrl-C\n"
    "(SIGINT; in a Windows console Ctrl-Break too) ends a run as Escape does,\n"
    "its report and files still written, with 130, and SIGTERM the same way\n"
    "with 143; a second one ends the program at once.\n";

// The help's layout: names indented by two, the descriptions in a column
// one blank after the longest names, wrapped within 79 columns.
constexpr std::size_t kIndent = 2;
constexpr std::size_t kLineWidth = 79;

// Gives "-h, --help" for an option with a short name and "--size <WxH>" for one with a value.
// helpText() measures these strings as well as printing them, so the column follows any change of
// format here.
std::string optionNames(const Option& option)
{
  std::string names;
  if (option.shortName != nullptr)
    names = std::string("-") + option.shortName + ", ";
  names += std::string("--") + option.name;
  if (option.valueName != nullptr)
    names += std::string(" <") + option.valueName + ">";
  return names;
}

// Whole words within width, broken at blanks.
std::vector<std::string> wrapped(const std::string& text, std::size_t width)
{
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last word has no blank after it; min turns npos into the text's length, and the step to
    // blank + 1 then ends the loop.
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, blank - at);
    // The test for an empty line keeps a word longer than width from pushing out an empty line
    // first; such a word stands whole on a line of its own and exceeds the width.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = blank + 1;
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

std::string helpText()
{
  std::size_t column = 0;
  for (const Option& option : kOptions)
    column = std::max(column, optionNames(option).size());
  ++column;
  std::string text =
      std::string("Usage: ") + kProgram + " [options]\n" + kDescription + "\n\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string names = optionNames(option);
    for (const std::string& line : wrapped(option.description, kLineWidth - kIndent - column - 1)) {
      names.resize(column, ' ');
      text += std::string(kIndent, ' ') + names + ' ' + line + '\n';
      names.clear();
    }
  }
  return text + "\n" + kKeys + "\n" + kExitStatus;
}

// Every line the program prints itself begins with its name; a mistake on
// the command line is one line, with the way to the options in it.
CommandLine failure(const std::string& message, bool withHint = true)
{
  CommandLine line;
  // A set status is what marks the result as an end; Options keeps its defaults.
  line.ExitStatus = kUsageStatus;
  line.Error = std::string(kProgram) + ": " + message;
  // Left out for files that cannot be written: there the option was given correctly, and the list
  // would not help.
  if (withHint)
    line.Error += std::string(" ('") + kProgram + " --help' lists the options)";
  line.Error += '\n';
  return line;
}

bool endsWithInAnyCase(const std::string& text, const std::string& ending)
{
  // Keeps text.end() minus the ending's length from reaching before the start of the text.
  if (text.size() < ending.size())
    return false;
  return std::equal(ending.begin(), ending.end(), text.end() - std::ptrdiff_t(ending.size()),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, which a plain
                      // char above 127 may be; hence the casts to unsigned char.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// Paths as the program's texts hold them, UTF-8 where the system has an
// encoding of its own for names (Windows); elsewhere the bytes as they are.
std::filesystem::path pathOf(const std::string& text)
{
  // The char8_t string makes path read the bytes as UTF-8; a plain char string would be read in
  // the system's narrow encoding.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string textOf(const std::filesystem::path& path)
{
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Found before any window opens: a file that could not be written at the
// end of a run would waste the run.
std::optional<std::string> cannotWrite(const std::string& option, const std::string& path)
{
  namespace fs = std::filesystem;
  // The overloads taking an error code answer false on failure instead of throwing. The checks go
  // from the folder to the file, so that the message names the first obstacle. Path should be
  // absolute, as fromHere() makes it: a bare "run.json" has an empty parent folder, which does not
  // count as existing.
  std::error_code ignored;
  const fs::path file = pathOf(path);
  const fs::path folder = file.parent_path();
  if (!fs::exists(folder, ignored))
    return option + ": the folder " + textOf(folder) + " does not exist";
  if (!fs::is_directory(folder, ignored))
    return option + ": " + textOf(folder) + " is not a folder";
  if (fs::is_directory(file, ignored))
    return option + ": " + path + " is a folder";
  if (const std::string reason = CannotWriteFile(path); !reason.empty())
    return option + ": cannot write " + path + ": " + reason;
  return std::nullopt;
}

// A name taken from the current directory, as an absolute path without "."
// and ".." in it: start-up makes the program's folder the current one.
std::string fromHere(const std::string& name)
{
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(pathOf(name), ignored);
  // Purely textual: "/home/x/shots/../a.png" becomes "/home/x/a.png" without a look at the disk,
  // so symbolic links are not resolved.
  std::string clean = textOf(absolute.lexically_normal());
  // Drops a trailing separator, but leaves a lone "/" because removing it would leave nothing.
  if (clean.size() > 1 &&
      (clean.back() == '/' || clean.back() == char(std::filesystem::path::preferred_separator)))
    clean.pop_back();
  return clean;
}

// The arguments split into options with their values, as typed, and the
// rest; read whole before anything is checked, so that an unknown option is
// named whatever else is wrong.
struct Given {
  // At least one of the two pointers is set in an option that split() returns. They point into
  // kOptions and the caller's host options, so a Given must not outlive the latter.
  const Option* ours = nullptr;
  const HostOption* host = nullptr;
  std::string typed; // the option as written, up to an "="
  std::string value;
};
struct Split {
  std::vector<Given> options;
  // ReadCommandLine reports one problem at most, in the order of these three fields.
  std::string unknown;    // the first unknown option, as typed
  std::string mistake;    // the last other mistake
  std::string positional; // the first argument that is no option
};

Split split(const std::vector<std::string>& arguments, std::span<const HostOption> hostOptions)
{
  Split result;
  bool onlyPositional = false;
  // Starts at 1 to pass over the program's name; an empty list of arguments gives an empty result.
  for (std::size_t at = 1; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // A lone "-" counts as positional, as does whatever follows "--".
    const bool option = !onlyPositional && argument.size() > 1 && argument[0] == '-';
    if (!option) {
      if (result.positional.empty())
        result.positional = argument;
      continue;
    }
    if (argument == "--") {
      onlyPositional = true;
      continue;
    }
    const std::size_t dashes = argument.compare(0, 2, "--") == 0 ? 2 : 1;
    // For "--size=640x480", typed becomes "--size", name "size" and value "640x480". Without "=",
    // assign is npos and typed is the whole argument.
    const std::size_t assign = argument.find('=');
    Given given;
    given.typed = argument.substr(0, assign);
    const std::string name = given.typed.substr(dashes);
    for (const Option& ours : kOptions)
      if (name == ours.name || (ours.shortName != nullptr && name == ours.shortName))
        given.ours = &ours;
    for (const HostOption& host : hostOptions)
      if (name == host.Name)
        given.host = &host;
    // Whether an unknown option wants a value cannot be known, so in "--foo 3" the 3 is read next
    // as a positional argument. That does no harm to the message, since the unknown option is
    // reported first.
    if (given.ours == nullptr && given.host == nullptr) {
      if (result.unknown.empty())
        result.unknown = given.typed;
      continue;
    }
    // Where both tables hold the name, the program's own entry decides about the value.
    const bool takesValue =
        given.ours != nullptr ? given.ours->valueName != nullptr : given.host->TakesValue;
    if (takesValue && assign != std::string::npos) {
      given.value = argument.substr(assign + 1);
    } else if (takesValue) {
      // The next argument is the value, whatever it looks like.
      if (at + 1 == arguments.size()) {
        result.mistake = "missing value after '" + argument + "'";
        continue;
      }
      // Moves the index on as well, so the value is not read again as an argument: "--results
      // --help" names a file "--help" and asks for no help.
      given.value = arguments[++at];
    } else if (assign != std::string::npos) {
      result.mistake = "unexpected value after '" + given.typed + "'";
      continue;
    }
    result.options.push_back(std::move(given));
  }
  return result;
}

} // namespace

// Empty both for an option that was not given and for one given without a value.
std::string RunOptions::HostOption(std::string_view name) const
{
  std::string value;
  for (const auto& [given, givenValue] : HostOptions)
    if (given == name)
      value = givenValue;
  return value;
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments,
                            std::span<const HostOption> hostOptions)
{
  const Split given = split(arguments, hostOptions);
  if (!given.unknown.empty())
    return failure("unknown option '" + given.unknown + "'");
  if (!given.mistake.empty())
    return failure(given.mistake);
  if (!given.positional.empty())
    return failure("unexpected argument '" + given.positional + "'");

  // The last of each of our options counts.
  const auto last = [&](const char* name) -> const Given* {
    const Given* found = nullptr;
    for (const Given& option : given.options)
      if (option.ours != nullptr && std::string_view(option.ours->name) == name)
        found = &option;
    return found;
  };

  CommandLine line;
  if (last("help") != nullptr) {
    line.ExitStatus = 0;
    line.Output = helpText();
    return line;
  }
  if (last("version") != nullptr) {
    line.ExitStatus = 0;
    line.Output = std::string(kProgram) + " " + NUBIVENT_VERSION + "\n";
    return line;
  }

  RunOptions& o = line.Options;
  for (const Given& option : given.options)
    if (option.host != nullptr)
      o.HostOptions.emplace_back(option.host->Name, option.value);
  if (const Given* size = last("size")) {
    const auto read = ReadClientSize(size->value);
    if (!read)
      return failure("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kLargestClientSide) +
                     ", not '" + size->value + "'");
    o.Size = *read;
  }
  o.FullScreen = last("fullscreen") != nullptr;
  if (const Given* interval = last("swap-interval")) {
    const auto value = ReadWholeNumber(interval->value, 0, kLargestSwapInterval);
    if (!value)
      return failure("--swap-interval wants a whole number from 0 to " +
                     std::to_string(kLargestSwapInterval) + ", not '" + interval->value + "'");
    o.SwapInterval = int(*value);
  }
  if (const Given* frames = last("frames")) {
    o.Frames = ReadWholeNumber(frames->value, 1, std::numeric_limits<long long>::max());
    if (!o.Frames)
      return failure("--frames wants a whole number of 1 or more, not '" + frames->value + "'");
  }
  if (const Given* seconds = last("seconds")) {
    o.Seconds = ReadSeconds(seconds->value);
    if (!o.Seconds)
      return failure("--seconds wants a number above 0 and at most " +
                     std::to_string(static_cast<long long>(kLongestRunSeconds)) + ", not '" +
                     seconds->value + "'");
  }
  o.Benchmark = last("benchmark") != nullptr;
  o.FrozenClock = last("frozen-clock") != nullptr;
  if (const Given* start = last("start-time")) {
    const auto read = ReadClockTime(start->value);
    if (!read)
      return failure("--start-time wants a number of seconds from 0 to " +
                     std::to_string(static_cast<long long>(kLongestRunSeconds)) + ", not '" +
                     start->value + "'");
    o.StartTime = *read;
  }
  if (last("validate") != nullptr) {
    // It draws frames of its own, at its own size, from a stopped clock.
    for (const char* other : {"size", "fullscreen", "frames", "seconds", "benchmark", "results",
                              "screenshot", "start-time"})
      if (last(other) != nullptr)
        return failure(std::string("--validate takes no --") + other);
    o.Validate = true;
    o.Size = kValidationClient;
    o.FrozenClock = true;
  }
  // A run's seconds are counted on the frame clock, which a frozen clock
  // keeps at 0: such a run would never end. A length in frames says the
  // same and draws the same images on every machine, which is what a frozen
  // clock is for.
  if (o.FrozenClock && o.Seconds)
    return failure("--seconds does not go with --frozen-clock, whose frames last 0 s: the run "
                   "would never end (--frames gives it a length)");
  struct Output {
    const char* name;
    std::string& path;
    const char* extension;
  };
  for (const Output& output :
       {Output{"results", o.Results, ".json"}, Output{"screenshot", o.Screenshot, ".png"}}) {
    const Given* option = last(output.name);
    if (option == nullptr)
      continue;
    const std::string name = std::string("--") + output.name;
    const std::string& typed = option->value;
    const std::string fileName = textOf(pathOf(typed).filename());
    if (!endsWithInAnyCase(typed, output.extension) ||
        fileName.size() <= std::string_view(output.extension).size())
      return failure(name + " wants a file name ending in " + output.extension + ", not '" + typed +
                     "'");
    output.path = fromHere(typed);
    if (const auto problem = cannotWrite(name, output.path))
      return failure(*problem, false);
  }
  return line;
}

std::optional<int> CommandLine::EndsAtOnce() const
{
  // Tests whether a status is set, not its value: help and version end the program with 0.
  if (ExitStatus) {
    std::fputs(Output.c_str(), stdout);
    std::fputs(Error.c_str(), stderr);
    // Flushed here so the texts are out however the caller then ends the process.
    std::fflush(stdout);
    std::fflush(stderr);
  }
  return ExitStatus;
}
