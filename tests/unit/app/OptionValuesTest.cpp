// The command lines' values, read strictly: the bounds at both ends of each,
// and every way a text can be almost right.
#include "app/OptionValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

// Four table-driven tests, one each for a client size, a whole number, a length in seconds and a
// clock time. A row pairs a text with the value its reader must return, or with nullopt where the
// text must be refused, and a loop hands the rows to the reader one by one. A failed EXPECT does
// not stop the loop, so one run names all the rows that fail.
TEST(OptionValues, ClientSizeIsTwoWholeSidesWithinTheirBounds)
{
  struct Case {
    const char* text;
    std::optional<ClientSize> size;
  };
  // Leading zeros stay decimal: "0800x0680" is 800 by 680. "0x10" is a width of 0 and a height of
  // 10, refused for the zero side, not hexadecimal 16.
  const Case cases[] = {
      {"800x680", ClientSize{800, 680}},
      {"640X480", ClientSize{640, 480}},
      {"1x1", ClientSize{1, 1}},
      {"16384x16384", ClientSize{16384, 16384}},
      {"0800x0680", ClientSize{800, 680}},
      {"16385x10", std::nullopt},
      {"10x16385", std::nullopt}, // a client far too tall
      {"10x99999999999", std::nullopt},
      {"0x10", std::nullopt},
      {"10x0", std::nullopt},
      {"640x480x2", std::nullopt},
      {"640x480 ", std::nullopt},
      {" 640x480", std::nullopt},
      {"640 x480", std::nullopt},
      {"640x", std::nullopt},
      {"x480", std::nullopt},
      {"640", std::nullopt},
      {"+640x480", std::nullopt},
      {"640x+480", std::nullopt},
      {"-640x480", std::nullopt},
      {"640.5x480", std::nullopt},
      {"640xx480", std::nullopt},
      {"0x640x480", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make a leading or trailing blank, and the empty text, visible in a failure
    // message.
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(ReadClientSize(c.text), c.size);
  }
}

TEST(OptionValues, WholeNumbersTakeTheWholeTextWithinTheirBounds)
{
  struct Case {
    const char* text;
    long long least, most;
    std::optional<long long> value;
  };
  // 9223372036854775807 is 2^63 - 1, the largest long long, so one more must be caught while
  // reading, as no comparison with most could see it. "1e3" and "0x10" would be 1000 and 16, both
  // within their rows' bounds: it is the notation that is refused.
  const Case cases[] = {
      {"0", 0, 8, 0},
      {"8", 0, 8, 8},
      {"9", 0, 8, std::nullopt}, // a swap interval far too large
      {"-1", 0, 8, std::nullopt},
      {"1000000", 0, 8, std::nullopt},
      {"1", 1, 9223372036854775807LL, 1},
      {"0", 1, 9223372036854775807LL, std::nullopt},
      {"9223372036854775807", 1, 9223372036854775807LL, 9223372036854775807LL},
      {"9223372036854775808", 1, 9223372036854775807LL, std::nullopt},
      {"99999999999999999999", 1, 9223372036854775807LL, std::nullopt},
      {"1.5", 1, 100, std::nullopt},
      {"1e3", 1, 10000, std::nullopt},
      {"+3", 1, 100, std::nullopt},
      {" 3", 1, 100, std::nullopt},
      {"3 ", 1, 100, std::nullopt},
      {"3x", 1, 100, std::nullopt},
      {"0x10", 1, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(ReadWholeNumber(c.text, c.least, c.most), c.value);
  }
  // The rows above spell the bound out as 8, so a changed constant shows up here.
  EXPECT_EQ(kLargestSwapInterval, 8);
}

TEST(OptionValues, SecondsAreAboveZeroFiniteAndAtMostTheLongestRun)
{
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  // Any amount above zero will do, even 1e-300, while 1e999 is beyond a double's range.
  const Case cases[] = {
      {"1.5", 1.5},
      {"2", 2.0},
      {"1e3", 1000.0},
      {"0.001", 0.001},
      {"1e-300", 1e-300},
      {"1000000000", 1e9},
      {"1000000000.5", std::nullopt},
      {"1e10", std::nullopt},
      {"0", std::nullopt},
      {"-0", std::nullopt},
      {"-1", std::nullopt},
      {"inf", std::nullopt},
      {"infinity", std::nullopt},
      {"-inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5s", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"+1", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(ReadSeconds(c.text), c.seconds);
  }
}

TEST(OptionValues, AClockTimeIsFromZeroToTheLongestRun)
{
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0", 0.0},
      {"0.37", 0.37},
      {"604800.37", 604800.37},
      {"1000000000", 1e9},
      {"1e10", std::nullopt},
      {"-0.5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const std::optional<double> read = ReadClockTime(c.text);
    EXPECT_EQ(read, c.seconds);
    // Refused texts hold no value to look at. The sign needs its own check because -0.0 == 0.0, so
    // the comparison above would pass for either.
    if (read) {
      EXPECT_FALSE(std::signbit(*read)) << "no negative zero";
    }
  }
}
