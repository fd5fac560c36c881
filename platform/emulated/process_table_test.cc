#include "platform/emulated/process_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <future>

#include "platform/emulated/message_idle.h"
#include "platform/emulated/message_process.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

using namespace std::chrono_literals;

constexpr std::u16string_view kTools = u"\\Program Files\\Kivanta\\KivTools.exe";

// Given a started program that never reaches a message loop, the wait should
// name it while it runs and end once it has ended, though it never wrote a
// state of its own.
TEST(WaitDeviceIdleTest, WaitsForAStartedProgramToEnd) {
  kiv::test::TestDevice device;
  int host = kiv::test::StartHostSleeper();
  ASSERT_GT(host, 0);
  ASSERT_TRUE(RecordLaunchedProcess(host, kTools, u"SetMode 3"));
  RegisterDeviceProcess(host);

  EXPECT_EQ(WaitDeviceIdle(0ms), std::u16string(kTools));
  std::future<std::optional<std::u16string>> waited =
      std::async(std::launch::async, [] { return WaitDeviceIdle(60s); });
  ::kill(host, SIGKILL);
  EXPECT_EQ(waited.get(), std::nullopt);
  ::waitpid(host, nullptr, 0);
}

// Given a process outside the table that keeps a busy state file, the wait
// should last until the file says idle.
TEST(WaitDeviceIdleTest, WaitsForABusyStateFileToTurnIdle) {
  kiv::test::TestDevice device;
  int host = kiv::test::StartHostSleeper();
  ASSERT_GT(host, 0);
  RegisterDeviceProcess(host);
  ASSERT_EQ(GetProcessState(host), ProcessState::Busy);

  std::future<std::optional<std::u16string>> waited =
      std::async(std::launch::async, [] { return WaitDeviceIdle(60s); });
  std::string idle = std::to_string(HostProcessStartTime(host)) + " I\n";
  FILE* file =
      std::fopen((device.root() / "run" / (std::to_string(host) + ".state")).c_str(), "r+");
  ASSERT_NE(file, nullptr);
  std::fputs(idle.c_str(), file);
  std::fclose(file);
  EXPECT_EQ(waited.get(), std::nullopt);
  EXPECT_EQ(GetProcessState(host), ProcessState::Idle);
  ::kill(host, SIGKILL);
  ::waitpid(host, nullptr, 0);
}

}  // namespace
}  // namespace platform::emulated
