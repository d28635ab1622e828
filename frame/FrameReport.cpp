/*
 * Sorts a run's frame times, reduces them to totals, averages and rates, and writes these as lines
 * for a person or as one JSON object. SummariseFrames does the arithmetic; both writers take its
 * result with a RunDescription and only format it. Numbers with a fraction go through fixed, so
 * neither output depends on the locale. No state is kept between calls.
 */
#include "frame/FrameReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// The nearest-rank percentile: the smallest value that at least share of the
// values do not exceed.
double nearestRank(const std::vector<double>& sorted, double share)
{
  // With 150 values and a share of 0.99 the rank is ceil(148.5) = 149, so index 148 is read. The
  // clamp needs at least one value, which SummariseFrames ensures by returning early on an empty
  // list.
  const auto rank = std::size_t(std::ceil(share * double(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Written with a full stop whatever the user's locale: the report and its
// JSON are read by programs, and a JSON number has no other separator.
std::string fixed(double value, int decimals)
{
  char text[400]; // room for the largest double written out in full
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so the end pointer gives the length.
  return std::string(text, written.ptr);
}

std::string jsonString(const std::string& text)
{
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

} // namespace

FrameStatistics SummariseFrames(const std::vector<double>& frameTimes)
{
  FrameStatistics statistics;
  if (frameTimes.empty())
    return statistics;
  std::vector<double> sorted = frameTimes;
  std::sort(sorted.begin(), sorted.end());
  statistics.Frames = sorted.size();
  statistics.Seconds = std::accumulate(sorted.begin(), sorted.end(), 0.0);
  statistics.MeanMs = 1000 * statistics.Seconds / double(sorted.size());
  const std::size_t middle = sorted.size() / 2;
  // An even count averages the two middle values: 0.010, 0.012, 0.020 and 0.040 s give 0.016 s, so
  // 16 ms.
  statistics.MedianMs =
      1000 * (sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2);
  statistics.Percentile99Ms = 1000 * nearestRank(sorted, 0.99);
  // Frames that all last 0 s, as under FrozenClock, give a rate of 0; a division would give
  // infinity, which JSON cannot hold.
  statistics.MeanFps = statistics.Seconds > 0 ? double(sorted.size()) / statistics.Seconds : 0;
  // The slowest 1 %, at least one frame, and the rate they alone would give.
  const std::size_t slowest = std::max<std::size_t>(1, sorted.size() / 100);
  // The sort is ascending, so the slowest frames are at the end. Of 250 frames the last 2 count;
  // at 0.020 and 0.030 s they give 2 / 0.05 = 40 fps.
  const double slowSeconds =
      std::accumulate(sorted.end() - std::ptrdiff_t(slowest), sorted.end(), 0.0);
  statistics.OnePercentLowFps = slowSeconds > 0 ? double(slowest) / slowSeconds : 0;
  return statistics;
}

std::string FrameReportText(const FrameStatistics& s, const RunDescription& run)
{
  std::string text;
  text += "frames: " + std::to_string(s.Frames) + " in " + fixed(s.Seconds, 2) +
          " s (the first frame, which takes in start-up, is left out)\n";
  text += "frame time: mean " + fixed(s.MeanMs, 2) + " ms, median " + fixed(s.MedianMs, 2) +
          " ms, 99th percentile " + fixed(s.Percentile99Ms, 2) + " ms\n";
  text += "frame rate: mean " + fixed(s.MeanFps, 1) + " fps, 1 % low " +
          fixed(s.OnePercentLowFps, 1) + " fps\n";
  text += "renderer: " + run.Renderer + ", OpenGL " + run.GLVersion + "\n";
  text += "window: " + std::to_string(run.LogicalWidth) + " x " +
          std::to_string(run.LogicalHeight) + " (" + std::to_string(run.DeviceWidth) + " x " +
          std::to_string(run.DeviceHeight) + " device pixels), swap interval " +
          std::to_string(run.SwapInterval) +
          (run.SwapControlled ? "" : " (the driver offers no swap control)") + "\n";
  return text;
}

std::string FrameReportJson(const FrameStatistics& s, const RunDescription& run)
{
  std::string json = "{\n";
  json += "  \"frames\": " + std::to_string(s.Frames) + ",\n";
  json += "  \"seconds\": " + fixed(s.Seconds, 6) + ",\n";
  json += "  \"frame_time_ms\": {\"mean\": " + fixed(s.MeanMs, 4) +
          ", \"median\": " + fixed(s.MedianMs, 4) + ", \"p99\": " + fixed(s.Percentile99Ms, 4) +
          "},\n";
  json += "  \"fps\": {\"mean\": " + fixed(s.MeanFps, 3) +
          ", \"one_percent_low\": " + fixed(s.OnePercentLowFps, 3) + "},\n";
  json += "  \"renderer\": " + jsonString(run.Renderer) + ",\n";
  json += "  \"gl_version\": " + jsonString(run.GLVersion) + ",\n";
  json += "  \"window\": {\"width\": " + std::to_string(run.LogicalWidth) +
          ", \"height\": " + std::to_string(run.LogicalHeight) +
          ", \"device_width\": " + std::to_string(run.DeviceWidth) +
          ", \"device_height\": " + std::to_string(run.DeviceHeight) + "},\n";
  json += "  \"swap_interval\": " + std::to_string(run.SwapInterval) + ",\n";
  // The std::string is needed because two character pointers cannot be added. As the last member
  // it takes no comma.
  json += std::string("  \"swap_controlled\": ") + (run.SwapControlled ? "true" : "false") + "\n";
  json += "}\n";
  return json;
}
