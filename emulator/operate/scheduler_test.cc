#include "emulator/operate/scheduler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/emulated/clock/device_clock.h"
#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

using platform::FileTime;
using platform::SystemTime;

constexpr std::u16string_view kMissing = u"\\Program Files\\Kivanta\\Gone.exe";
constexpr std::u16string_view kOther = u"\\Windows\\other.exe";
constexpr FileTime kSecond = 10'000'000;

SystemTime At(int hour, int minute, int second) {
  return {2026, 12, 0, 16, hour, minute, second, 0};
}

FileTime Ticks(int hour, int minute, int second) {
  return platform::SystemTimeToFileTime(At(hour, minute, second));
}

class SchedulerTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
  Scheduler m_scheduler;
};

// Given requests of two programs, we should pick the earliest due one and
// nothing that is not due yet.
TEST_F(SchedulerTest, PicksTheEarliestDueRequest) {
  ASSERT_TRUE(platform::CeRunAppAtTime(kMissing, At(9, 10, 5)));
  ASSERT_TRUE(platform::CeRunAppAtTime(kOther, At(9, 5, 5)));
  EXPECT_FALSE(m_scheduler.NextDue(Ticks(9, 5, 4)));
  std::optional<Scheduler::Due> due = m_scheduler.NextDue(Ticks(12, 0, 0));
  ASSERT_TRUE(due);
  EXPECT_EQ(due->request.path, kOther);
  EXPECT_EQ(due->at, Ticks(9, 5, 5));
  EXPECT_EQ(m_scheduler.NextTime(), Ticks(9, 5, 5));
}

// Given a program that replaced its request after it was picked, taking the
// picked one should fail and leave the new request.
TEST_F(SchedulerTest, TakesOnlyTheRequestAsPicked) {
  ASSERT_TRUE(platform::CeRunAppAtTime(kMissing, At(9, 10, 5)));
  std::optional<Scheduler::Due> due = m_scheduler.NextDue(Ticks(12, 0, 0));
  ASSERT_TRUE(due);
  ASSERT_TRUE(platform::CeRunAppAtTime(kMissing, At(9, 20, 5)));
  EXPECT_EQ(m_scheduler.Take(due->request), platform::emulated::TakeResult::Changed);
  EXPECT_EQ(m_scheduler.NextTime(), Ticks(9, 20, 5));
}

// Given a program that asks again for the time it was just started at, we
// should hold it back one second instead of starting it in a loop; a start
// that fails is reported with its reason and journaled.
TEST_F(SchedulerTest, HoldsBackARequestForTheTimeJustFired) {
  platform::emulated::SetClockFrozen(At(9, 10, 5));
  ASSERT_TRUE(platform::CeRunAppAtTime(kMissing, At(9, 10, 5)));
  std::optional<Scheduler::Due> due = m_scheduler.NextDue(Ticks(9, 10, 5));
  ASSERT_TRUE(due);
  ASSERT_EQ(m_scheduler.Take(due->request), platform::emulated::TakeResult::Taken);
  FiredRequest fired = m_scheduler.Start(due->request);
  EXPECT_EQ(fired.hostPid, -1);
  EXPECT_NE(fired.error.find("no such file"), std::string::npos) << fired.error;
  std::vector<std::string> lines = m_device.JournalLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "RunAppAtTime \"\\Program Files\\Kivanta\\Gone.exe\" 2026-12-16 09:10:05"),
            lines.end());

  ASSERT_TRUE(platform::CeRunAppAtTime(kMissing, At(9, 10, 5)));
  EXPECT_FALSE(m_scheduler.NextDue(Ticks(9, 10, 5)));
  std::optional<Scheduler::Due> later = m_scheduler.NextDue(Ticks(9, 10, 6));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at, Ticks(9, 10, 5) + kSecond);
}

// Given a child of the process that the scheduler did not start (a program
// run by a command of the web screen), we should leave it to its starter, so
// that its exit code is seen there and not lost.
TEST_F(SchedulerTest, ReapsOnlyWhatItStarted) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(7);
  }
  // The child has ended once it can be waited for without reaping it.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  m_scheduler.ReapStarted();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace emulator
