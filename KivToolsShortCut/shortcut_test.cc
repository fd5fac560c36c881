#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/toolhelp.h"
#include "tests/support/test_device.h"

namespace {

constexpr const char* kStartTools =
    "CreateProcess \"\\Program Files\\Kivanta\\KivTools.exe\" Tools 0x10";

// Given the main program beside it, we should start it with "Tools".
TEST(ShortcutProgramTest, StartsTheMainProgramWithTools) {
  kiv::test::TestDevice device;
  ASSERT_EQ(device.Run("KivToolsShortCut"), 0);
  std::vector<std::string> lines = device.JournalLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kStartTools), 1);
  // The main program it started has settled by the time the run returns.
  EXPECT_EQ(device.Kivdevice({"wait-idle", "--timeout", "0"}).exitCode, 0);
  EXPECT_EQ(device.Kivdevice({"poweroff"}).exitCode, 0);
}

// Given no main program in its folder, we should end quietly with 0.
TEST(ShortcutProgramTest, EndsQuietlyWithoutTheMainProgram) {
  kiv::test::TestDevice device;
  std::filesystem::remove(device.HostPath(u"\\Program Files\\Kivanta\\KivTools.exe"));
  kiv::test::CommandResult result = device.Kivdevice({"exec", "KivToolsShortCut"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  std::vector<std::string> lines = device.JournalLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kStartTools), 1);
  std::vector<platform::ProcessEntry32> running = platform::CreateToolhelp32Snapshot();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].exeFile, u"cprog.exe");  // only the phone application of power-on
}

}  // namespace
