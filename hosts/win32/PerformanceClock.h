#pragma once
// The high-resolution counter behind the frame timer on Windows.
#include "core/Clock.h"

#include <windows.h>

class PerformanceClock final : public IClock {
public:
  std::int64_t Frequency() const override
  {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
  }
  std::int64_t Counter() const override
  {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
  }
};
