#include "platform/emulated/process/process_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "tests/support/running_daemon.h"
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
  ASSERT_TRUE(RecordLaunchedProcess(host, 0, kTools, u"SetMode 3"));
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

// Whether some process waits for a lock on the file: a waiter shows in
// /proc/locks as "-> FLOCK ... <device>:<inode> ...".
bool SomeoneWaitsForLock(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return false;
  }
  std::ifstream locks("/proc/locks");
  std::string inode = ":" + std::to_string(info.st_ino) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Given a started process that is writing its first state as its launcher
// marks it busy, the launcher should leave what the process wrote: an idle
// process marked busy after the fact would keep every wait for the device
// waiting.
TEST(WaitDeviceIdleTest, MarkingAStartedProcessBusyKeepsTheStateItWrote) {
  kiv::test::TestDevice device;
  int host = kiv::test::StartHostSleeper();
  ASSERT_GT(host, 0);
  std::filesystem::path file = device.root() / "run" / (std::to_string(host) + ".state");
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  std::future<void> registered =
      std::async(std::launch::async, [host] { RegisterDeviceProcess(host); });
  EXPECT_TRUE(kiv::test::Eventually([&] { return SomeoneWaitsForLock(file); }));
  std::string idle = std::to_string(HostProcessStartTime(host)) + " I\n";
  ASSERT_EQ(::pwrite(fd, idle.data(), idle.size(), 0), static_cast<ssize_t>(idle.size()));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  registered.get();

  EXPECT_EQ(GetProcessState(host), ProcessState::Idle);
  ::kill(host, SIGKILL);
  ::waitpid(host, nullptr, 0);
}

}  // namespace
}  // namespace platform::emulated
