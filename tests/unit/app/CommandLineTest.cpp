// The command line as plain values, without a toolkit and without running
// the program: how options are written, which one counts, what a host's
// options become, and the help's layout. What the program prints and its
// status are the windowed tier's.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A host with one option that takes a value and one that does not.
constexpr HostOption kHostOptions[] = {{"platform", true}, {"reverse", false}};

CommandLine read(std::vector<std::string> arguments)
{
  arguments.insert(arguments.begin(), "nubivent");
  return ReadCommandLine(arguments, kHostOptions);
}

std::string oneLine(const std::string& message)
{
  return "nubivent: " + message + " ('nubivent --help' lists the options)\n";
}

} // namespace

TEST(CommandLineValues, OptionsTakeOneDashOrTwoAndTheirValueAfterABlankOrAnEqualsSign)
{
  struct Case {
    std::vector<std::string> arguments;
    ClientSize size;
    long long frames;
  };
  const Case cases[] = {
      {{"--size", "640x480", "--frames", "7"}, {640, 480}, 7},
      {{"-size", "640x480", "-frames=7"}, {640, 480}, 7},
      {{"--size=640x480", "--frames=7"}, {640, 480}, 7},
      // The later of two counts.
      {{"--size", "1x1", "--frames", "3", "-size=640x480", "--frames", "7"}, {640, 480}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = read(c.arguments);
    ASSERT_FALSE(line.ExitStatus) << line.Error;
    EXPECT_EQ(line.Options.Size, c.size);
    EXPECT_EQ(line.Options.Frames, c.frames);
    EXPECT_TRUE(line.Options.HostOptions.empty());
  }
}

TEST(CommandLineValues, TheClockRunsUnlessItIsStopped)
{
  EXPECT_FALSE(read({"--frames", "2"}).Options.FrozenClock);
  EXPECT_TRUE(read({"--frozen-clock", "--frames", "2"}).Options.FrozenClock);
  EXPECT_TRUE(read({"-frozen-clock"}).Options.FrozenClock);
  EXPECT_EQ(read({"--frozen-clock=1"}).Error, oneLine("unexpected value after '--frozen-clock'"));
  // The clouds' clock starts at 0 unless it is given a start.
  EXPECT_EQ(read({}).Options.StartTime, 0);
  EXPECT_EQ(read({"--start-time", "604800.37"}).Options.StartTime, 604800.37);
  EXPECT_EQ(read({"--start-time=0"}).Options.StartTime, 0);
  // --validate draws at the default size from a stopped clock.
  const RunOptions validate = read({"--validate", "--swap-interval", "1"}).Options;
  EXPECT_TRUE(validate.Validate);
  EXPECT_TRUE(validate.FrozenClock);
  EXPECT_EQ(validate.Size, (ClientSize{800, 680}));
  EXPECT_FALSE(read({}).Options.Validate);
}

TEST(CommandLineValues, TheHostsOptionsAreLetThroughInTheirOrder)
{
  const CommandLine line =
      read({"-platform", "xcb", "--frames", "2", "--reverse", "--platform=wayland"});
  ASSERT_FALSE(line.ExitStatus) << line.Error;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"platform", "xcb"}, {"reverse", ""}, {"platform", "wayland"}};
  EXPECT_EQ(line.Options.HostOptions, expected);
  EXPECT_EQ(line.Options.HostOption("platform"), "wayland");
  EXPECT_EQ(line.Options.HostOption("display"), "");
  EXPECT_EQ(line.Options.Frames, 2);
  // Without the host's table they are options like any unknown one.
  const CommandLine alone = ReadCommandLine({"nubivent", "-platform", "xcb"});
  EXPECT_EQ(alone.Error, oneLine("unknown option '-platform'"));
}

TEST(CommandLineValues, EachMistakeIsNamedInOneLine)
{
  const std::string kSecondsOnAFrozenClock =
      "--seconds does not go with --frozen-clock, whose frames last 0 s: the run would never end "
      "(--frames gives it a length)";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--frames", "3", "stray", "--bogus=1"}, "unknown option '--bogus'"},
      {{"--size"}, "missing value after '--size'"},
      {{"-platform"}, "missing value after '-platform'"},
      {{"--fullscreen=1"}, "unexpected value after '--fullscreen'"},
      {{"--reverse=1"}, "unexpected value after '--reverse'"},
      {{"--frames", "3", "stray"}, "unexpected argument 'stray'"},
      {{"-"}, "unexpected argument '-'"},
      // After "--" nothing is an option.
      {{"--", "--frames", "3"}, "unexpected argument '--frames'"},
      // A value is whatever follows its option, dashes and all: its reader
      // refuses it.
      {{"--size", "--frames"}, "--size wants WIDTHxHEIGHT, each 1 to 16384, not '--frames'"},
      {{"--frames", "-3"}, "--frames wants a whole number of 1 or more, not '-3'"},
      {{"--validate", "--size", "640x480"}, "--validate takes no --size"},
      {{"--screenshot", "a.png", "-validate"}, "--validate takes no --screenshot"},
      {{"--start-time", "-1"},
       "--start-time wants a number of seconds from 0 to 1000000000, not '-1'"},
      // A frozen clock never counts a second, in either order, with a
      // length in frames too.
      {{"--seconds", "2", "--frozen-clock"}, kSecondsOnAFrozenClock},
      {{"--frozen-clock", "--frames", "3", "--seconds=0.5"}, kSecondsOnAFrozenClock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.ExitStatus, kUsageStatus);
    EXPECT_EQ(line.Error, oneLine(c.message));
    EXPECT_EQ(line.Output, "");
  }
}

TEST(CommandLineValues, TheHelpListsEveryOptionInOneColumnWithin79Characters)
{
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--help"}, {"-help"}, {"--frames", "0", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const CommandLine line = read(arguments);
    EXPECT_EQ(line.ExitStatus, 0);
    EXPECT_EQ(line.Error, "");
    EXPECT_EQ(line.Output.rfind("Usage: nubivent [options]\n", 0), 0u) << line.Output;
  }
  const std::string help = read({"--help"}).Output;
  const std::string options = help.substr(help.find("Options:\n") + 9);
  std::istringstream lines(options.substr(0, options.find("\n\n")));
  // The longest names, "  --screenshot <FILE.png>", and one blank more.
  const std::size_t column = 2 + std::string("--screenshot <FILE.png>").size() + 2;
  std::size_t count = 0;
  std::string named;
  for (std::string text; std::getline(lines, text); ++count) {
    SCOPED_TRACE(text);
    EXPECT_LE(text.size(), 79u);
    ASSERT_GT(text.size(), column);
    EXPECT_EQ(text.substr(0, 2), "  ");
    EXPECT_NE(text[column], ' ') << "the description starts in its column";
    EXPECT_EQ(text[column - 1], ' ');
    named += text.substr(0, column);
  }
  for (const char* name : {"-h, --help", "--version", "--size <WxH>", "--fullscreen",
                           "--swap-interval <N>", "--frames <N>", "--seconds <S>", "--benchmark",
                           "--results <FILE.json>", "--screenshot <FILE.png>", "--frozen-clock"})
    EXPECT_NE(named.find(name), std::string::npos) << name;
  // The keys close it, and the statuses the program ends with.
  EXPECT_NE(help.find("\nKeys: Escape ends;"), std::string::npos);
  EXPECT_NE(help.find("\nExit status: 0 once"), std::string::npos);
  std::istringstream closing(help.substr(help.find("\nKeys: ")));
  for (std::string text; std::getline(closing, text);)
    EXPECT_LE(text.size(), 79u) << text;
  EXPECT_EQ(read({"--version"}).Output, "nubivent 1.0\n");
}
