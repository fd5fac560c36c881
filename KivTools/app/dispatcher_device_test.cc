#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/config/global_test_util.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/codepage.h"
#include "platform/window.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

const std::string kGlobalBytes = platform::ToDiskText(test::kDefaultGlobalText);

// Changes the first match. When from does not occur, find gives npos and replace throws, so an
// outdated expectation cannot pass unnoticed.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

class DispatcherOnDevice : public ::testing::Test {
 protected:
  // A background window already runs, so the in-process entry returns
  // instead of becoming the background process.
  void SetUp() override {
    platform::WindowParams background;
    background.className = u"Dialog";
    background.title = u"KivWnd";
    m_background = platform::CreateWindow(std::move(background));
  }
  void TearDown() override { platform::DestroyWindow(m_background); }

  std::string Read(std::u16string_view devicePath) const {
    std::ifstream in(m_device.HostPath(devicePath), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Every data file's bytes, by host path.
  std::vector<std::pair<std::string, std::string>> Snapshot() const {
    std::vector<std::pair<std::string, std::string>> files;
    auto folder = m_device.HostPath(u"\\Program Files\\Kivanta");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      // Other kinds of file in the folder are left out of the comparison.
      if (entry.is_regular_file() && entry.path().extension() == ".txt") {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(std::filesystem::relative(entry.path(), folder).string(), bytes.str());
      }
    }
    // Directory iteration has no fixed order, so without sorting two equal folders could compare
    // as different.
    std::sort(files.begin(), files.end());
    return files;
  }
  int Run(std::vector<std::u16string> words) { return RunKivTools(words); }

  test::TestDevice m_device;
  platform::Hwnd m_background = platform::Hwnd::None;
  // The default file with both automatic switches off and every other byte as it was.
  const std::string kOff =
      Replaced(Replaced(kGlobalBytes, "<SwitchCalendar : 1>", "<SwitchCalendar : 0>"),
               "<SwitchTime : 1>", "<SwitchTime : 0>");
};

TEST_F(DispatcherOnDevice, GivenAutoSwitchWordsWeShouldChangeOnlyTheTwoSwitchesInPlace) {
  EXPECT_EQ(Run({u"DisableAutoSwitch"}), 0);
  EXPECT_EQ(Read(GlobalConfigPath()), kOff);
  EXPECT_EQ(Run({u"EnableAutoSwitch"}), 0);
  EXPECT_EQ(Read(GlobalConfigPath()), kGlobalBytes);
}

TEST_F(DispatcherOnDevice, GivenEnableAutoSwitchWeShouldLeaveTheCellSwitchAlone) {
  Run({u"DisableAutoSwitch"});
  ConfigFile global;
  global.Open(GlobalConfigPath());
  // The cell switch is set to a value that differs from the default, so that a reset by
  // EnableAutoSwitch would show.
  global.SetValue(u"SwitchCellID", u"1");
  global.Save();
  Run({u"EnableAutoSwitch"});
  EXPECT_EQ(Read(GlobalConfigPath()),
            Replaced(kGlobalBytes, "<SwitchCellID : 0>", "<SwitchCellID : 1>"));
}

TEST_F(DispatcherOnDevice, GivenOtherWordsWeShouldCreateTheDataFilesAndChangeNothingElse) {
  // With both switches at 0, taking "EnableAutoSwitch now" for the one-word command would change
  // the file and fail the comparison.
  Run({u"DisableAutoSwitch"});
  const auto before = Snapshot();
  const std::vector<std::vector<std::u16string>> lines = {
      {u"disableautoswitch"}, {u"EnableAutoSwitch", u"now"}, {u"Unknown"}, {u"SetMode"},
      {u"Menu", u"x"},        {u"SetMode", u"1", u"2"},
  };
  for (const auto& words : lines) {
    SCOPED_TRACE(testing::PrintToString(words));
    EXPECT_EQ(Run(words), 0);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(DispatcherOnDevice, GivenTheProgramStartedOnTheDeviceWeShouldSwitchItsFiles) {
  ASSERT_EQ(m_device.Run("KivTools", {"DisableAutoSwitch"}), 0);
  EXPECT_EQ(Read(GlobalConfigPath()), kOff);
  ASSERT_EQ(m_device.Run("KivTools", {"EnableAutoSwitch"}), 0);
  const auto afterEnable = Snapshot();
  EXPECT_EQ(Read(GlobalConfigPath()), kGlobalBytes);
  EXPECT_EQ(Read(EventLogPath()), "Log File\r\n\r\n");

  // The same start in this process, on a device of its own, writes the same files.
  test::TestDevice fresh;
  SetUp();
  Run({u"EnableAutoSwitch"});
  EXPECT_EQ(Snapshot(), afterEnable);
  TearDown();
}

// Whether a process waits for the lock file in run/ (one whose inode the
// kernel lists as blocked).
bool SomeoneWaitsForTheLock(const std::filesystem::path& run) {
  for (const auto& entry : std::filesystem::directory_iterator(run)) {
    if (!entry.path().filename().string().starts_with("lock-")) {
      continue;
    }
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0) {
      continue;
    }
    std::ifstream locks("/proc/locks");
    // The kernel ends each lock's device and inode field with the inode, after a colon and before
    // a space. For inode 345 the text sought is ":345 ", which matches neither 1345 nor 3456. A
    // line with "->" is a waiting request, not a held lock.
    std::string inode = ":" + std::to_string(info.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

// Given another process changing the global file while this one holds it
// for a change, that process should wait and then build on this change, so
// that neither change is lost.
TEST_F(DispatcherOnDevice, GivenConcurrentChangesOfTheGlobalFileWeShouldLoseNeither) {
  // Makes sure the global file exists with both switches at 1 before it is opened directly.
  Run({u"EnableAutoSwitch"});
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  // A different key from those the other process writes, so the final file shows whether each
  // change survived.
  global.SetValue(keys::kDefaultMode, u"5");
  const std::string scratch = m_device.root().parent_path().string();
  // Started without waiting for its end, since it has to run while this process still holds the
  // file.
  int other =
      test::SpawnHostCommand({test::KivdevicePath().string(), "--root", m_device.root().string(),
                              "exec", "KivTools", "DisableAutoSwitch"},
                             scratch + "/other.out", scratch + "/other.err");
  auto ended = [other] {
    siginfo_t info{};
    // WNOWAIT leaves the ended child to be collected by waitpid below. With WNOHANG a child that
    // is still running also gives 0, and si_pid staying 0 tells the two apart.
    return ::waitid(P_PID, static_cast<id_t>(other), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
  };
  // Waits for either outcome, so a process that ignores the lock ends the wait early and is caught
  // by the next check.
  EXPECT_TRUE(
      test::Eventually([&] { return ended() || SomeoneWaitsForTheLock(m_device.root() / "run"); }));
  EXPECT_FALSE(ended());
  // Has to come before waitpid: the other process is waiting for this file, and the two would
  // otherwise wait for each other.
  ASSERT_TRUE(global.Save());
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  // Both changes must be there: the mode at 5 from this process and the two switches at 0 from the
  // other.
  EXPECT_EQ(Read(GlobalConfigPath()), Replaced(kOff, "<DefaultMode : 3>", "<DefaultMode : 5>"));
}

}  // namespace
}  // namespace kiv
