#include "frame/TimerUnit.h"

#include <cmath>

TTimerSystem::TTimerSystem(const IClock& source) : clock(source)
{
  Frequency = clock.Frequency();
  LastCounter = clock.Counter();
}

void TTimerSystem::Update()
{
  const std::int64_t now = clock.Counter();
  FrameTime = double(now - LastCounter) / double(Frequency);
  TotalTime += FrameTime;
  LastCounter = now;
  ++FrameCount;
  SlotTime += FrameTime;
  if (SlotTime < kSlotLength)
    return;
  // One slot per call, even after a long frame: the backlog is worked off by
  // the following frames, each closing a slot of one frame.
  SlotTime -= kSlotLength;
  for (int i = kSlots - 1; i >= 1; --i)
    FrameSlots[i] = FrameSlots[i - 1];
  FrameSlots[0] = FrameCount;
  FrameCount = 0;
}

std::int64_t TTimerSystem::GetFPS() const
{
  int count = 1; // the newest slot always counts, filled or not
  std::uint64_t sum = 0;
  for (int i = 1; i < kSlots; ++i) {
    sum += FrameSlots[i];
    if (FrameSlots[i] != 0)
      ++count;
  }
  sum += FrameSlots[0];
  // The process rounds to nearest with ties to even, which llrint follows.
  return std::llrint(double(sum) / (double(count) / 10.0));
}
