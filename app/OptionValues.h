#pragma once
// The values the program's command line and the benchmarks' take, read
// strictly: the whole text or nothing, within the bounds the program can
// use. Plain C++ with no toolkit, so that every command line reads a size,
// a count or a time the same way.
#include <optional>
#include <string_view>

struct ClientSize {
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(const ClientSize&, const ClientSize&) = default;
};

// The largest client side: the largest texture and viewport llvmpipe and
// most drivers take.
constexpr int kLargestClientSide = 16384;
// A swap interval waits that many vertical blanks; beyond a few the
// program would be a slide show.
constexpr int kLargestSwapInterval = 8;
// About 31 years: beyond it a run with a length is one without.
constexpr double kLongestRunSeconds = 1e9;

// "WIDTHxHEIGHT" (or "WIDTHXHEIGHT"), decimal digits only, each side 1 to
// kLargestClientSide.
std::optional<ClientSize> ReadClientSize(std::string_view text);
// A whole decimal number from least to most; no sign but a leading '-' for
// a negative number, no blanks, no fraction.
std::optional<long long> ReadWholeNumber(std::string_view text, long long least, long long most);
// A decimal number of seconds above 0 and at most kLongestRunSeconds
// ("1.5", "2", "1e3"); not infinite, not a NaN.
std::optional<double> ReadSeconds(std::string_view text);
// A time on a clock that starts at 0: seconds as ReadSeconds reads them, from
// 0 (a "-0" is 0) to kLongestRunSeconds.
std::optional<double> ReadClockTime(std::string_view text);
