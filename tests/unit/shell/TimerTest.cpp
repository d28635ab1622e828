#include "shell/TimerUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter that moves only when the test says so: 1000 ticks a second.
class ManualClock final : public IClock {
public:
  std::int64_t Frequency() const override { return 1000; }
  std::int64_t Counter() const override { return now; }
  void Advance(std::int64_t ticks) { now += ticks; }

private:
  std::int64_t now = 5000;
};

} // namespace

TEST(TimerSystem, StartsFromTheCounterAtCreationWithNothingCounted)
{
  ManualClock clock;
  const TTimerSystem timer(clock);
  EXPECT_EQ(timer.Frequency, 1000);
  EXPECT_EQ(timer.LastCounter, 5000);
  EXPECT_EQ(timer.GetFPS(), 0);
}

TEST(TimerSystem, FirstFrameMeasuresEverythingSinceCreation)
{
  ManualClock clock;
  TTimerSystem timer(clock);
  clock.Advance(2000); // a start-up of two seconds
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.FrameTime, 2.0);
  EXPECT_DOUBLE_EQ(timer.TotalTime, 2.0);
  // One slot closed, holding the one frame; the backlog stays in SlotTime.
  EXPECT_EQ(timer.FrameSlots[0], 1u);
  EXPECT_NEAR(timer.SlotTime, 1.9, 1e-12);
  EXPECT_EQ(timer.GetFPS(), 10);
}

TEST(TimerSystem, LongFrameClosesOneSlotPerUpdateUntilTheBacklogIsGone)
{
  ManualClock clock;
  TTimerSystem timer(clock);
  clock.Advance(20);
  timer.Update(); // SlotTime 0.02
  ASSERT_NEAR(timer.SlotTime, 0.02, 1e-12);
  clock.Advance(350);
  timer.Update(); // 0.37, one slot closes, 0.27 left
  EXPECT_NEAR(timer.SlotTime, 0.27, 1e-12);
  EXPECT_EQ(timer.FrameSlots[0], 2u);
  std::vector<double> slotTimes;
  for (int frame = 0; frame < 3; ++frame) {
    clock.Advance(1); // short frames work the backlog off
    timer.Update();
    slotTimes.push_back(timer.SlotTime);
  }
  // 0.271 and 0.172 close a slot of one frame each; 0.073 does not.
  ASSERT_EQ(slotTimes.size(), 3u);
  EXPECT_NEAR(slotTimes[0], 0.171, 1e-12);
  EXPECT_NEAR(slotTimes[1], 0.072, 1e-12);
  EXPECT_NEAR(slotTimes[2], 0.073, 1e-12);
  EXPECT_EQ(timer.FrameSlots, (std::array<std::uint32_t, 10>{1, 1, 2}));
  EXPECT_EQ(timer.FrameCount, 1u);
}

TEST(TimerSystem, RateFromTheClosedSlots)
{
  struct Case {
    const char* name;
    std::array<std::uint32_t, 10> slots;
    std::int64_t fps;
  };
  const Case cases[] = {
      {"nothing closed yet", {}, 0},
      {"three slots of 6, 6 and 7", {6, 6, 7}, 63},   // 19 / 0.3
      {"ten slots of 6", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 60},
      {"newest slot alone", {4}, 40},
      // Four slots counted: 3 / 0.4 = 7.5 and 5 / 0.4 = 12.5, ties to even.
      {"tie rounds up to the even neighbour", {0, 1, 1, 1}, 8},
      {"tie rounds down to the even neighbour", {2, 1, 1, 1}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    TTimerSystem timer(clock);
    timer.FrameSlots = c.slots;
    EXPECT_EQ(timer.GetFPS(), c.fps);
  }
}

TEST(TimerSystem, SteadyRateFillsAllSlotsAndSettles)
{
  ManualClock clock;
  TTimerSystem timer(clock);
  // 50 frames a second for three seconds: 20 ms a frame, 5 frames a slot.
  for (int frame = 0; frame < 150; ++frame) {
    clock.Advance(20);
    timer.Update();
  }
  for (std::uint32_t slot : timer.FrameSlots)
    EXPECT_GE(slot, 4u);
  EXPECT_NEAR(double(timer.GetFPS()), 50.0, 5.0);
  EXPECT_NEAR(timer.TotalTime, 3.0, 1e-9);
}

TEST(TimerSystem, OldestSlotIsPushedOut)
{
  ManualClock clock;
  TTimerSystem timer(clock);
  timer.FrameSlots = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  timer.FrameCount = 10; // nine frames so far in the open slot
  timer.SlotTime = 0.095;
  clock.Advance(10);
  timer.Update();
  EXPECT_EQ(timer.FrameSlots, (std::array<std::uint32_t, 10>{11, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
