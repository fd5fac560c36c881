#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/create_process.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/run_at_time.h"
#include "platform/toolhelp.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

extern char** environ;

namespace {

using kiv::test::CommandResult;
using kiv::test::StartHostSleeper;
using kiv::test::TestDevice;

constexpr std::u16string_view kTools = u"\\Program Files\\Kivanta\\KivTools.exe";

// Given pending requests, wakeups should print one "<path> <time>" a line,
// earliest first.
TEST(KivdeviceProcessCommandsTest, WakeupsListsPendingRequestsEarliestFirst) {
  TestDevice device;
  ASSERT_TRUE(platform::CeRunAppAtTime(u"\\Program Files\\Kivanta\\KivWakeUp.exe",
                                       platform::SystemTime{2026, 12, 0, 17, 8, 0, 5, 0}));
  ASSERT_TRUE(platform::CeRunAppAtTime(kTools, platform::SystemTime{2026, 12, 0, 16, 23, 1, 5, 0}));
  CommandResult result = device.Kivdevice({"wakeups"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "\\Program Files\\Kivanta\\KivTools.exe 2026-12-16 23:01:05\n"
            "\\Program Files\\Kivanta\\KivWakeUp.exe 2026-12-17 08:00:05\n");
}

// Given a top-level window with a child, windows should list only the
// top-level one: its handle, its process, its title.
TEST(KivdeviceProcessCommandsTest, WindowsListsTopLevelWindows) {
  TestDevice device;
  platform::WindowParams top;
  top.title = u"Kiv Menu";
  platform::Hwnd hwnd = platform::CreateWindow(top);
  ASSERT_NE(hwnd, platform::Hwnd::None);
  platform::WindowParams child;
  child.title = u"child";
  child.parent = hwnd;
  ASSERT_NE(platform::CreateWindow(child), platform::Hwnd::None);

  CommandResult result = device.Kivdevice({"windows"});
  char handle[16];
  std::snprintf(handle, sizeof handle, "0x%X", static_cast<unsigned>(hwnd));
  EXPECT_EQ(result.out,
            std::string(handle) + " pid:" + std::to_string(::getpid()) + " \"Kiv Menu\"\n");
  platform::DestroyWindow(hwnd);
}

// Given a program that runs outside any message loop, wait-idle should time
// out naming it; poweroff should end it and every simulated process; then
// the device is idle.
TEST(KivdeviceProcessCommandsTest, WaitIdleNamesTheBusyProcessUntilPoweroff) {
  TestDevice device;
  int host = StartHostSleeper();
  ASSERT_GT(host, 0);
  ASSERT_TRUE(platform::emulated::RecordLaunchedProcess(host, 0, kTools, u""));
  ASSERT_FALSE(platform::CreateToolhelp32Snapshot().empty());  // the phone application

  CommandResult busy = device.Kivdevice({"wait-idle", "--timeout", "0.2"});
  EXPECT_EQ(busy.exitCode, 1);
  EXPECT_NE(busy.err.find("waited for \\Program Files\\Kivanta\\KivTools.exe"), std::string::npos)
      << busy.err;

  EXPECT_EQ(device.Kivdevice({"poweroff"}).exitCode, 0);
  EXPECT_EQ(platform::emulated::WaitProgram(host), 128 + SIGTERM);
  EXPECT_TRUE(platform::CreateToolhelp32Snapshot().empty());
  CommandResult idle = device.Kivdevice({"wait-idle", "--timeout", "5"});
  EXPECT_EQ(idle.exitCode, 0) << idle.err;
}

// Given a host process that holds a pid the device once used, both in a
// state file left by an ended program and in a process row whose start time
// is not its own, poweroff should leave it alone and drop both entries.
TEST(KivdeviceProcessCommandsTest, PoweroffSparesAProcessThatReusedAPid) {
  TestDevice device;
  int stranger = StartHostSleeper();
  ASSERT_GT(stranger, 0);
  int64_t start = platform::emulated::HostProcessStartTime(stranger);
  std::filesystem::path stale = device.root() / "run" / (std::to_string(stranger) + ".state");
  std::ofstream(stale) << (start - 1) << " I\n";
  std::optional<int64_t> row = platform::emulated::RecordLaunchedProcess(stranger, 0, kTools, u"");
  ASSERT_TRUE(row);
  {
    std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Prepare("UPDATE process SET host_start = ? WHERE pid = ?")
                    .Bind(1, start - 1)
                    .Bind(2, *row)
                    .Run());
  }

  EXPECT_EQ(device.Kivdevice({"poweroff"}).exitCode, 0);
  EXPECT_TRUE(platform::emulated::IsHostProcessAlive(stranger, start));
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const platform::ProcessEntry32& entry : platform::CreateToolhelp32Snapshot()) {
    EXPECT_NE(entry.processId, *row);
  }
  EXPECT_FALSE(platform::TerminateProcess(*row, 0));
  EXPECT_TRUE(platform::emulated::IsHostProcessAlive(stranger, start));
  ::kill(stranger, SIGKILL);
  platform::emulated::WaitProgram(stranger);
}

// Given a wrong timeout, wait-idle should refuse with a usage error.
TEST(KivdeviceProcessCommandsTest, WaitIdleRefusesAWrongTimeout) {
  TestDevice device;
  const std::vector<std::vector<std::string>> cases = {
      {"wait-idle", "--timeout"},       {"wait-idle", "--timeout", "-1"},
      {"wait-idle", "--timeout", "1s"}, {"wait-idle", "--timeout", "nan"},
      {"wait-idle", "--later", "1"},
  };
  for (const std::vector<std::string>& args : cases) {
    CommandResult result = device.Kivdevice(args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
    EXPECT_NE(result.err, "") << args.back();
  }
}

// Given a main program that stays as the background window, exec should
// return once it waits in its message loop; the wake-up helper then reaches
// that window, and poweroff ends it.
TEST(KivdeviceProcessCommandsTest, ExecReturnsWhenTheProgramSettles) {
  TestDevice device;
  ASSERT_EQ(device.Run("KivTools", {"ReSchedule"}), 0);
  CommandResult windows = device.Kivdevice({"windows"});
  EXPECT_NE(windows.out.find(" \"\\Program Files\\Kivanta\\KivTools.exe\" KivWnd\n"),
            std::string::npos)
      << windows.out;
  ASSERT_EQ(device.Run("KivWakeUp"), 0);
  std::vector<std::string> lines = device.JournalLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SendMessage \"KivWnd\" 0x631 0 0"), lines.end());

  EXPECT_EQ(device.Kivdevice({"poweroff"}).exitCode, 0);
  EXPECT_EQ(device.Kivdevice({"windows"}).out, "");
  EXPECT_TRUE(platform::CreateToolhelp32Snapshot().empty());
}

}  // namespace
