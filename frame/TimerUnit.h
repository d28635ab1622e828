#pragma once
// Frame timing: the duration of each frame and the frame rate over the last
// second, counted in slots of a tenth of a second.
#include "core/Clock.h"

#include <array>
#include <cstdint>

class TTimerSystem {
public:
  static constexpr double kSlotLength = 0.1; // seconds
  static constexpr int kSlots = 10;

  explicit TTimerSystem(const IClock& clock);

  // Once per frame, before anything of the frame is drawn.
  void Update();
  std::int64_t GetFPS() const;

  std::int64_t Frequency = 0;
  std::int64_t LastCounter = 0;
  double TotalTime = 0;
  double FrameTime = 0;
  std::uint32_t FrameCount = 0;
  // Index 0 is the most recently closed slot; 0 means never filled.
  std::array<std::uint32_t, kSlots> FrameSlots{};
  double SlotTime = 0;

private:
  const IClock& clock;
};
