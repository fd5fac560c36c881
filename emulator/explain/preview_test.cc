// kivdevice preview: a copy of the device runs ahead with the real programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using kiv::test::CommandResult;
using ::testing::MatchesRegex;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 07:00:00"}).exitCode, 0);  // a Wednesday
    ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
    SetValue(2, "Switch Time", "12345:08:00/");
    SetValue(3, "Switch Time", "67:09:30/");
    SetValue(4, "Switch Time", "12345:18:30/");
    ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
    // Copies are made where the test can see them.
    fs::create_directory(Temp());
    ::setenv("TMPDIR", Temp().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    Kivdevice({"poweroff"});
  }

  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }
  fs::path Temp() const { return m_device.root().parent_path() / "tmp"; }
  fs::path DataFile(const std::string& name) const {
    std::u16string path = u"\\Program Files\\Kivanta\\KivModes\\";
    path.append(name.begin(), name.end());
    return m_device.HostPath(path);
  }
  void SetValue(int mode, const std::string& key, const std::string& value) const {
    fs::path file =
        DataFile(mode == 0 ? "KivPhone.txt" : "KivMode" + std::to_string(mode) + ".txt");
    std::string text = ReadFile(file);
    size_t at = text.find("<" + key + " : ");
    ASSERT_NE(at, std::string::npos) << key;
    size_t end = text.find('>', at);
    text.replace(at, end + 1 - at, "<" + key + " : " + value + ">");
    std::ofstream(file, std::ios::binary) << text;
  }

  // What a preview must leave as it was.
  std::string DeviceState() const {
    return Kivdevice({"clock", "show"}).out + Kivdevice({"wakeups"}).out +
           Kivdevice({"windows"}).out + ReadFile(DataFile("KivPhone.txt")) +
           ReadFile(DataFile("KivMode2.txt")) + std::to_string(m_device.LastJournalSeq());
  }

  kiv::test::TestDevice m_device;
};

// Given weekday and weekend time entries, the preview should list every
// switch of the coming days with the mode names, and leave the device as it
// was, without a copy left behind.
TEST_F(PreviewTest, ListsTheTimeSwitchesOfTheComingDays) {
  const std::string before = DeviceState();
  CommandResult preview = Kivdevice({"preview", "--days", "4"});
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(preview.out,
            "2026-12-16 08:00:05  Loud -> Quiet  (time entry)\n"
            "2026-12-16 18:30:05  Quiet -> Loud  (time entry)\n"
            "2026-12-17 08:00:05  Loud -> Quiet  (time entry)\n"
            "2026-12-17 18:30:05  Quiet -> Loud  (time entry)\n"
            "2026-12-18 08:00:05  Loud -> Quiet  (time entry)\n"
            "2026-12-18 18:30:05  Quiet -> Loud  (time entry)\n"
            "2026-12-19 09:30:05  Loud -> Normal  (time entry)\n");
  EXPECT_EQ(DeviceState(), before);
  EXPECT_TRUE(fs::is_empty(Temp()));
}

// Given a lock hold written by hand with its end registered, the preview
// should show the held mode coming back at the end, then the time switches.
TEST_F(PreviewTest, ShowsTheEndOfALockHold) {
  SetValue(0, "SwitchOption", "10");
  SetValue(0, "SwitchMode", "1");
  ASSERT_TRUE(platform::CeRunAppAtTime(u"\\Program Files\\Kivanta\\KivTools.exe",
                                       platform::SystemTime{2026, 12, 0, 16, 7, 45, 5, 0}));
  CommandResult preview = Kivdevice({"preview", "--days", "1"});
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(preview.out,
            "2026-12-16 07:45:05  Loud -> Mute  (lock end)\n"
            "2026-12-16 08:00:05  Mute -> Quiet  (time entry)\n"
            "2026-12-16 18:30:05  Quiet -> Loud  (time entry)\n");
}

// Given a FIFO, a socket-like oddity and a link to an outside file among
// the device's data files, the preview should leave them out with a word
// and still run.
TEST_F(PreviewTest, PassesOverWhatIsNeitherAFileNorAProgramLink) {
  ASSERT_EQ(::mkfifo(DataFile("Stray.fifo").c_str(), 0600), 0);
  ::mkfifo(DataFile("KivList9.txt").c_str(), 0400);
  fs::create_symlink("/etc/hostname", DataFile("Outside.txt"));
  CommandResult preview = Kivdevice({"preview", "--days", "1"});
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(preview.out,
            "2026-12-16 08:00:05  Loud -> Quiet  (time entry)\n"
            "2026-12-16 18:30:05  Quiet -> Loud  (time entry)\n");
  EXPECT_NE(preview.err.find("Stray.fifo"), std::string::npos) << preview.err;
  EXPECT_NE(preview.err.find("Outside.txt"), std::string::npos) << preview.err;
  CommandResult why = Kivdevice({"why"});
  EXPECT_EQ(why.exitCode, 0) << why.err;
  EXPECT_TRUE(fs::is_empty(Temp()));
}

// Given a bad number of days, the preview should refuse with one line.
TEST_F(PreviewTest, RefusesABadNumberOfDays) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"preview", "--days", "0"},
        std::vector<std::string>{"preview", "--days", "x"},
        std::vector<std::string>{"preview", "--days", "400"},
        std::vector<std::string>{"preview", "--days"},
        std::vector<std::string>{"preview", "--weeks", "1"}}) {
    CommandResult result = Kivdevice(args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n")) << args.back();
  }
}

}  // namespace
}  // namespace emulator
