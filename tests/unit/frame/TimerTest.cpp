#include "frame/TimerUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter that moves only when the test says so: 1000 ticks a second
// unless the test picks another rate.
class ManualClock final : public IClock {
public:
  explicit ManualClock(std::int64_t ticksPerSecond = 1000) : frequency(ticksPerSecond) {}
  std::int64_t Frequency() const override { return frequency; }
  std::int64_t Counter() const override { return now; }
  void Advance(std::int64_t ticks) { now += ticks; }

private:
  std::int64_t frequency;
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
      {"three slots of 6, 6 and 7", {6, 6, 7}, 63}, // 19 / 0.3
      {"ten slots of 6", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 60},
      // All different, so leaving any one out of the sum shows: 75 / 1.0.
      {"ten unequal slots", {3, 9, 4, 12, 7, 5, 11, 6, 8, 10}, 75},
      // 9 + 4 + 12 + 7 + 5 + 11 + 6 + 8 + 10 = 72; the newest slot counts
      // though empty, so ten slots: 72 / 1.0.
      {"ten slots, the newest empty", {0, 9, 4, 12, 7, 5, 11, 6, 8, 10}, 72},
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

TEST(TimerSystem, SlotClosesWhenItsTimeReachesATenthExactly)
{
  // The slot closes once SlotTime is no longer below 0.1, so exactly 0.1
  // closes it. Each tick count is chosen so that the sums are exact in
  // double: one tick at 10 a second, or 100,000,000 at 1,000,000,000 a
  // second, divides to the double nearest 0.1, the very value the slot length
  // holds; one tick at 20 a second is exactly half of it, so two such frames
  // add up to it without rounding. A nanosecond less leaves SlotTime below.
  struct Case {
    const char* name;
    std::int64_t frequency;
    std::vector<std::int64_t> frames; // ticks of each frame
    bool closes;                      // by the last frame
  };
  const Case cases[] = {
      {"one frame of a tenth at 10 ticks a second", 10, {1}, true},
      {"one frame of a tenth in nanoseconds", 1'000'000'000, {100'000'000}, true},
      {"a nanosecond short of a tenth", 1'000'000'000, {99'999'999}, false},
      {"two frames of a twentieth", 20, {1, 1}, true},
      {"two frames a nanosecond short of a tenth", 1'000'000'000, {50'000'000, 49'999'999}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock(c.frequency);
    TTimerSystem timer(clock);
    for (const std::int64_t ticks : c.frames) {
      clock.Advance(ticks);
      timer.Update();
    }
    const auto frames = std::uint32_t(c.frames.size());
    if (c.closes) {
      EXPECT_EQ(timer.FrameSlots[0], frames);
      EXPECT_EQ(timer.FrameCount, 0u);
      EXPECT_EQ(timer.SlotTime, 0.0) << "a tenth less a tenth";
    } else {
      EXPECT_EQ(timer.FrameSlots[0], 0u);
      EXPECT_EQ(timer.FrameCount, frames);
      EXPECT_LT(timer.SlotTime, TTimerSystem::kSlotLength);
    }
  }
}
