#include "frame/FrameReport.h"

#include <gtest/gtest.h>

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
