// Holding standard error back while the toolkit starts, where the process
// has no descriptor to spare.
#include "hosts/qt/WindowSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int lowestFreeDescriptor()
{
  for (int fd = 0;; ++fd)
    if (fcntl(fd, F_GETFD) == -1)
      return fd;
}

} // namespace

// With one descriptor left, the held stream is made but standard error
// cannot be copied to come back to: nothing is held back, and the held
// stream is not left open.
TEST(WindowSystemStart, LeavesNoDescriptorOpenWhenStandardErrorCannotBeKept)
{
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int spare = lowestFreeDescriptor();
  rlimit tight = limit;
  tight.rlim_cur = rlim_t(spare) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  bool heldOpen = false;
  {
    const WindowSystemStart starting;
    heldOpen = fcntl(spare, F_GETFD) != -1;
  }
  const bool openAfter = fcntl(spare, F_GETFD) != -1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_FALSE(heldOpen) << "descriptor " << spare << " was left open while starting";
  EXPECT_FALSE(openAfter) << "descriptor " << spare << " was left open";
  // Standard error is where it was.
  EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);
}
