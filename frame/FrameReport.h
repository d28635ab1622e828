#pragma once
// What a timed run with --benchmark reports: frame times summed up, and the
// renderer and window they were measured on. Pure: the numbers come in, the
// texts go out.
#include <cstdint>
#include <string>
#include <vector>

struct FrameStatistics {
  std::size_t Frames = 0;
  double Seconds = 0; // the frames' times added up
  double MeanMs = 0;
  double MedianMs = 0;
  double Percentile99Ms = 0;   // 99 % of the frames took at most this long
  double MeanFps = 0;          // frames over seconds
  double OnePercentLowFps = 0; // the rate of the slowest 1 % of the frames
};

// Frame times in seconds, in the order they were drawn. Empty gives zeros.
FrameStatistics SummariseFrames(const std::vector<double>& frameTimes);

struct RunDescription {
  std::string Renderer;  // the driver's GL_RENDERER
  std::string GLVersion; // its GL_VERSION
  int LogicalWidth = 0, LogicalHeight = 0;
  int DeviceWidth = 0, DeviceHeight = 0;
  int SwapInterval = 0;
  bool SwapControlled = false; // the driver took the swap interval
};

// A few lines for a person to read.
std::string FrameReportText(const FrameStatistics& statistics, const RunDescription& run);
// The same as one JSON object.
std::string FrameReportJson(const FrameStatistics& statistics, const RunDescription& run);
