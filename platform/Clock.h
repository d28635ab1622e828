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
