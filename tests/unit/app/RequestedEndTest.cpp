// A request from outside to end the program, served by the rule every host
// shares: the run ends as Escape ends it, and the program's status is the
// request's unless the run failed on its own.
#include "app/RequestedEnd.h"

#include "app/Demo.h"
#include "app/TimedRun.h"
#include "core/Clock.h"
#include "os/EndRequests.h"
#include "tests/fixtures/RecordingHost.h"
#include "tests/fixtures/ScratchPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class RequestedEndTest : public ::testing::Test {
protected:
  FrozenClock clock;
  TTimerSystem timer{clock};
  fixtures::RecordingHost host;
};

} // namespace

TEST_F(RequestedEndTest, APlainRunClosesAsEscapeDoesWithTheFirstRequestsStatus)
{
  Demo demo(host, timer);
  RequestedEnd end(demo, nullptr);
  EXPECT_EQ(end.Status(0), 0) << "no request, the loop's own status";
  end.Requested(kTerminatedStatus);
  EXPECT_EQ(host.closes, 1);
  // A later request changes nothing: the program is already ending.
  end.Requested(kInterruptedStatus);
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(end.Status(0), kTerminatedStatus);
  // A run that failed on its own says so.
  EXPECT_EQ(end.Status(1), 1);
}

// Before the window has shown a frame there is nothing to take a picture
// of: the run ends at once, without a screenshot and without failing.
TEST_F(RequestedEndTest, BeforeTheFirstFrameTheRunEndsAtOnceWithoutAScreenshot)
{
  const std::filesystem::path folder = fixtures::MakeScratchFolder("requested-end");
  Demo demo(host, timer);
  RunOptions options;
  options.Frames = 1000;
  options.Screenshot = (folder / "shot.png").string();
  TimedRun run(demo, options);
  RequestedEnd end(demo, &run);
  end.Requested(kInterruptedStatus);
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(end.Status(run.Finish(0)), kInterruptedStatus);
  EXPECT_EQ(run.Failure(), "");
  EXPECT_FALSE(std::filesystem::exists(options.Screenshot));
  std::filesystem::remove_all(folder);
}
