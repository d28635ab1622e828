#include "frame/FrameReport.h"

#include "tests/fixtures/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

TEST(FrameReport, SumsUpTheFrameTimes)
{
  struct Case {
    const char* name;
    std::vector<double> times; // seconds
    double seconds, meanMs, medianMs, p99Ms, meanFps, lowFps;
  };
  std::vector<double> oneSlow(99, 0.010);
  oneSlow.push_back(0.050);
  std::vector<double> twoHundred(198, 0.004);
  twoHundred.push_back(0.020);
  twoHundred.push_back(0.030);
  // clang-format off
  const Case cases[] = {
      {"no frames", {}, 0, 0, 0, 0, 0, 0},
      {"three, the middle one in the middle", {0.003, 0.001, 0.002}, 0.006, 2, 2, 3, 500, 1000.0 / 3},
      {"an even count takes the mean of the middle two", {0.001, 0.004, 0.002, 0.003}, 0.010, 2.5, 2.5,
       4, 400, 250},
      // 99 of 100 frames took 10 ms; the slowest 1 % is the one of 50 ms.
      {"one slow frame in a hundred", oneSlow, 1.04, 10.4, 10, 10, 100 / 1.04, 20},
      // Of 200 frames 198, 99 %, took at most 4 ms; the slowest 1 % are the
      // two of 20 and 30 ms: 2 frames in 50 ms.
      {"two slow frames in two hundred", twoHundred, 0.842, 4.21, 4, 4, 200 / 0.842, 40},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameStatistics s = SummariseFrames(c.times);
    EXPECT_EQ(s.Frames, c.times.size());
    EXPECT_NEAR(s.Seconds, c.seconds, 1e-9);
    EXPECT_NEAR(s.MeanMs, c.meanMs, 1e-9);
    EXPECT_NEAR(s.MedianMs, c.medianMs, 1e-9);
    EXPECT_NEAR(s.Percentile99Ms, c.p99Ms, 1e-9);
    EXPECT_NEAR(s.MeanFps, c.meanFps, 1e-9);
    EXPECT_NEAR(s.OnePercentLowFps, c.lowFps, 1e-9);
  }
}

TEST(FrameReport, TextAndJsonCarryTheRunAndEscapeTheDriversNames)
{
  const FrameStatistics s = SummariseFrames({0.002, 0.004});
  RunDescription run;
  run.Renderer = "llvm\"pipe\\x";
  run.GLVersion = "4.5";
  run.LogicalWidth = 800;
  run.LogicalHeight = 680;
  run.DeviceWidth = 1600;
  run.DeviceHeight = 1360;
  run.SwapInterval = 1;
  const std::string json = FrameReportJson(s, run);
  EXPECT_NE(json.find("\"renderer\": \"llvm\\\"pipe\\\\x\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"frames\": 2,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"median\": 3.0000"), std::string::npos) << json;
  EXPECT_NE(json.find("\"device_width\": 1600"), std::string::npos) << json;
  EXPECT_NE(json.find("\"swap_controlled\": false"), std::string::npos) << json;
  const std::string text = FrameReportText(s, run);
  EXPECT_NE(text.find("frames: 2 in 0.01 s"), std::string::npos) << text;
  EXPECT_NE(text.find("800 x 680 (1600 x 1360 device pixels), swap interval 1 (the driver offers "
                      "no swap control)"),
            std::string::npos)
      << text;
}

// The two figures of the slow end, on runs where a slip of one rank or of
// the slow end's share gives another number.
TEST(FrameReport, The99thPercentileAndThe1PercentLowComeFromTheSlowEnd)
{
  struct Case {
    const char* name;
    std::vector<double> times; // seconds, in the order drawn
    double p99Ms, lowFps;
  };
  // 300 frames of 1 ms to 300 ms, drawn slowest first: at least 99 % of
  // them, 297, take at most 297 ms; the slowest 1 % are the three of 298,
  // 299 and 300 ms.
  std::vector<double> rising;
  for (int ms = 300; ms >= 1; --ms)
    rising.push_back(ms / 1000.0);
  // 50 frames: 99 % of them is 49.5 frames, so the percentile is the
  // slowest frame; the slowest 1 % is still one frame.
  std::vector<double> fifty(49, 0.005);
  fifty.push_back(0.100);
  // clang-format off
  const Case cases[] = {
      {"300 frames of every length from 1 to 300 ms", rising, 297, 3 / 0.897},
      {"fifty frames, one slow", fifty, 100, 10},
      {"one frame", {0.025}, 25, 40},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameStatistics s = SummariseFrames(c.times);
    EXPECT_NEAR(s.Percentile99Ms, c.p99Ms, 1e-9);
    EXPECT_NEAR(s.OnePercentLowFps, c.lowFps, 1e-9);
  }
}

// The report and its JSON are for programs: every number is written with a
// full stop whatever the user's locale, and both texts are pinned whole, so
// that a figure under another figure's name shows. Three frames of 12, 20
// and 31 ms: 63 ms in all, a mean of 21 ms, the median 20 ms, the 99th
// percentile the slowest, 31 ms; 3 / 0.063 = 47.619 frames a second, and the
// slowest 1 % (one frame) 1 / 0.031 = 32.258.
TEST(FrameReport, TextAndJsonAreTheSameInEveryLocale)
{
  const FrameStatistics s = SummariseFrames({0.012, 0.020, 0.031});
  RunDescription run;
  run.Renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
  run.GLVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
  run.LogicalWidth = 900;
  run.LogicalHeight = 700;
  run.DeviceWidth = 1350;
  run.DeviceHeight = 1050;
  run.SwapInterval = 0;
  run.SwapControlled = true;
  const std::string text =
      "frames: 3 in 0.06 s (the first frame, which takes in start-up, is left out)\n"
      "frame time: mean 21.00 ms, median 20.00 ms, 99th percentile 31.00 ms\n"
      "frame rate: mean 47.6 fps, 1 % low 32.3 fps\n"
      "renderer: llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (Compatibility Profile) Mesa 22.3.6\n"
      "window: 900 x 700 (1350 x 1050 device pixels), swap interval 0\n";
  const std::string json = "{\n"
                           "  \"frames\": 3,\n"
                           "  \"seconds\": 0.063000,\n"
                           "  \"frame_time_ms\": {\"mean\": 21.0000, \"median\": 20.0000, "
                           "\"p99\": 31.0000},\n"
                           "  \"fps\": {\"mean\": 47.619, \"one_percent_low\": 32.258},\n"
                           "  \"renderer\": \"llvmpipe (LLVM 15.0.6, 256 bits)\",\n"
                           "  \"gl_version\": \"4.5 (Compatibility Profile) Mesa 22.3.6\",\n"
                           "  \"window\": {\"width\": 900, \"height\": 700, \"device_width\": "
                           "1350, \"device_height\": 1050},\n"
                           "  \"swap_interval\": 0,\n"
                           "  \"swap_controlled\": true\n"
                           "}\n";
  fixtures::LocaleGuard guard;
  std::string missing;
  for (const fixtures::UserLocale& locale : fixtures::UserLocales()) {
    SCOPED_TRACE(locale.Name);
    if (!fixtures::UseLocale(locale.Names)) {
      missing += std::string(" ") + locale.Name;
      continue;
    }
    // The locale is one whose numbers the C library writes with its own
    // separator.
    ASSERT_EQ(std::localeconv()->decimal_point[0], locale.DecimalPoint);
    EXPECT_EQ(FrameReportText(s, run), text);
    EXPECT_EQ(FrameReportJson(s, run), json);
  }
  if (!missing.empty())
    GTEST_SKIP() << "not installed here:" << missing << " (scripts/deps.sh test makes them)";
}
