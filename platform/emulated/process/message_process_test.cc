#include "platform/emulated/ipc/message_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/emulated/process/launcher.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

// Asked again and again, as sends and idle looks do: the answer must follow
// the process to its end, zombie included, and never take another start
// time for it.
TEST(HostProcessTest, AProcessIsAliveByItsStartTimeUntilItEnds) {
  const int pid = kiv::test::StartHostSleeper();
  ASSERT_GT(pid, 0);
  const int64_t start = HostProcessStartTime(pid);
  ASSERT_GE(start, 0);
  const struct {
    int64_t startTime;
    bool alive;
  } cases[] = {{start, true}, {start + 1, false}, {start, true}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startTime);
    EXPECT_EQ(IsHostProcessAlive(pid, c.startTime), c.alive);
  }

  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(IsHostProcessAlive(pid, start)) << "a zombie";
  WaitProgram(pid);
  EXPECT_FALSE(IsHostProcessAlive(pid, start)) << "reaped";
  EXPECT_FALSE(IsHostProcessAlive(0, start));
}

}  // namespace
}  // namespace platform::emulated
