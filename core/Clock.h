#pragma once
// The high-resolution counter behind the frame timer; tests replace it.
#include <chrono>
#include <cstdint>

class IClock {
public:
  virtual ~IClock() = default;
  virtual std::int64_t Frequency() const = 0; // ticks per second, constant
  virtual std::int64_t Counter() const = 0;   // monotonic tick count
};

class SteadyClock final : public IClock {
public:
  std::int64_t Frequency() const override
  {
    using Period = std::chrono::steady_clock::period;
    return Period::den / Period::num;
  }
  std::int64_t Counter() const override
  {
    return std::chrono::steady_clock::now().time_since_epoch().count();
  }
};

// A counter that stands still: every frame lasts 0 s, so the clouds and the
// frame rate line come out the same in every run and two frames in a row
// draw the same image.
class FrozenClock final : public IClock {
public:
  std::int64_t Frequency() const override { return 1'000'000'000; }
  std::int64_t Counter() const override { return 0; }
};
