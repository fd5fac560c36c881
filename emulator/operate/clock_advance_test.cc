// clock advance through kivdevice, with the wake-up helper and small
// stand-in programs as the device's processes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/emulated/storage/device_db.h"
#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using kiv::test::CommandResult;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr std::u16string_view kNote = u"\\Program Files\\Kivanta\\Note.exe";
constexpr std::u16string_view kHang = u"\\Program Files\\Kivanta\\Hang.exe";

platform::SystemTime At(int hour, int minute, int second) {
  return {2026, 12, 0, 16, hour, minute, second, 0};
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClockAdvanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  }
  void TearDown() override { Kivdevice({"poweroff"}); }

  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }

  // Installs a program on the device: a shell script behind a link, as the
  // built programs are installed.
  void Install(std::u16string_view devicePath, const std::string& body) const {
    fs::path script = m_device.root().parent_path() / (std::to_string(++m_scripts) + ".sh");
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_symlink(script, m_device.HostPath(devicePath));
  }

  // A program that notes the device time at which it runs.
  fs::path InstallNote() const {
    fs::path notes = m_device.root().parent_path() / "notes.txt";
    Install(kNote,
            "'" + kiv::test::KivdevicePath().string() + "' clock show >> '" + notes.string() + "'");
    return notes;
  }

  kiv::test::TestDevice m_device;
  mutable int m_scripts = 0;
};

// Given the wake-up helper's cycle and a second program's request inside the
// span, advance should start each at its own time, in time order, also the
// runs that the helper registers on the way, and end at the end of the span.
TEST_F(ClockAdvanceTest, FiresRequestsInTimeOrderWithTheClockAtEach) {
  fs::path notes = InstallNote();
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  ASSERT_TRUE(platform::CeRunAppAtTime(kNote, At(9, 25, 5)));

  CommandResult advance = Kivdevice({"clock", "advance", "1h"});
  ASSERT_EQ(advance.exitCode, 0) << advance.err;
  const std::string helper = " started \\Program Files\\Kivanta\\KivWakeUp.exe AppRunAtTime\n";
  EXPECT_EQ(advance.out, "2026-12-16 09:10:00" + helper + "2026-12-16 09:20:00" + helper +
                             "2026-12-16 09:25:05 started \\Program Files\\Kivanta\\Note.exe "
                             "AppRunAtTime\n" +
                             "2026-12-16 09:30:00" + helper + "2026-12-16 09:40:00" + helper +
                             "2026-12-16 09:50:00" + helper + "2026-12-16 10:00:00" + helper);
  EXPECT_EQ(ReadFile(notes), "2026-12-16 09:25:05 frozen\n");
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 10:00:00 frozen\n");
  EXPECT_EQ(Kivdevice({"wakeups"}).out,
            "\\Program Files\\Kivanta\\KivWakeUp.exe 2026-12-16 10:10:00\n");
  std::vector<std::string> lines = m_device.JournalLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "RunAppAtTime \"\\Program Files\\Kivanta\\Note.exe\" 2026-12-16 09:25:05"),
            1);
}

// Given two advances of an hour at once, each should take its turn: the
// wake-up helper's every start of the two hours happens, none is skipped.
TEST_F(ClockAdvanceTest, TwoAdvancesAtOnceTakeTurns) {
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  CommandResult first;
  CommandResult second;
  std::thread other([&] { second = Kivdevice({"clock", "advance", "1h"}); });
  first = Kivdevice({"clock", "advance", "1h"});
  other.join();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  auto starts = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n'); };
  EXPECT_EQ(starts(first.out) + starts(second.out), 12) << first.out << second.out;
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 11:00:00 frozen\n");
  EXPECT_EQ(Kivdevice({"wakeups"}).out,
            "\\Program Files\\Kivanta\\KivWakeUp.exe 2026-12-16 11:10:00\n");
}

// Given a request whose time passed before the span, advance should start it
// once at the current time, not turn the clock back.
TEST_F(ClockAdvanceTest, StartsAnOverdueRequestAtTheCurrentTime) {
  fs::path notes = InstallNote();
  ASSERT_TRUE(platform::CeRunAppAtTime(kNote, At(8, 0, 5)));
  CommandResult advance = Kivdevice({"clock", "advance", "90s"});
  ASSERT_EQ(advance.exitCode, 0) << advance.err;
  EXPECT_EQ(ReadFile(notes), "2026-12-16 09:00:00 frozen\n");
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 09:01:30 frozen\n");
  EXPECT_EQ(Kivdevice({"wakeups"}).out, "");
}

// Given a program that never settles, advance should stop after the idle
// timeout naming it, with the clock at that start's time.
TEST_F(ClockAdvanceTest, NamesAProgramThatKeepsTheDeviceBusy) {
  Install(kHang, "exec sleep 60");
  ASSERT_TRUE(platform::CeRunAppAtTime(kHang, At(9, 5, 5)));
  CommandResult advance = Kivdevice({"clock", "advance", "1h", "--timeout", "0.3"});
  EXPECT_EQ(advance.exitCode, 1);
  EXPECT_THAT(advance.err, MatchesRegex("kivdevice: [^\n]+\n"));
  EXPECT_THAT(advance.err, HasSubstr("waited for \\Program Files\\Kivanta\\Hang.exe"));
  EXPECT_THAT(advance.err, HasSubstr("2026-12-16 09:05:05"));
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 09:05:05 frozen\n");
}

// Given a request for a file that is not a runnable program, advance should
// say so, go on to the end of the span, and fail.
TEST_F(ClockAdvanceTest, ReportsAProgramThatCannotStart) {
  ASSERT_TRUE(platform::CeRunAppAtTime(u"\\Windows\\nothing.exe", At(9, 5, 5)));
  CommandResult advance = Kivdevice({"clock", "advance", "2h"});
  EXPECT_EQ(advance.exitCode, 1);
  EXPECT_THAT(
      advance.err,
      MatchesRegex("kivdevice: 2026-12-16 09:05:05 cannot start \\\\Windows\\\\nothing.exe: "
                   "[^\n]+\n"));
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 11:00:00 frozen\n");
}

// Given device.db kept locked by another process, advance should fail with
// one line and leave the clock and the requests as they were.
TEST_F(ClockAdvanceTest, FailsClearlyOnALockedDevice) {
  ASSERT_TRUE(platform::CeRunAppAtTime(kNote, At(9, 10, 5)));
  const std::string pending = Kivdevice({"wakeups"}).out;
  CommandResult advance;
  {
    std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
    ASSERT_TRUE(db && db->Exec("BEGIN EXCLUSIVE"));
    advance = Kivdevice({"clock", "advance", "1h"});
    db->Exec("ROLLBACK");
  }
  EXPECT_NE(advance.exitCode, 0);
  EXPECT_THAT(advance.err, MatchesRegex("kivdevice: [^\n]+device.db: cannot be written[^\n]+\n"));
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 09:00:00 frozen\n");
  EXPECT_EQ(Kivdevice({"wakeups"}).out, pending);
}

// Given a running clock or a bad span, advance should refuse with one line
// and change nothing.
TEST_F(ClockAdvanceTest, RefusesARunningClockAndBadSpans) {
  for (const char* span : {"", "2", "h", "2w", "-1h", "400d", "1h 30m"}) {
    CommandResult result = Kivdevice({"clock", "advance", span});
    EXPECT_EQ(result.exitCode, 2) << span;
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n")) << span;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"clock", "advance"},
        std::vector<std::string>{"clock", "advance", "1h", "--timeout"},
        std::vector<std::string>{"clock", "advance", "1h", "--timeout", "soon"},
        std::vector<std::string>{"clock", "advance", "1h", "--later", "1"}}) {
    EXPECT_EQ(Kivdevice(args).exitCode, 2) << args.size();
  }
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2026-12-16 09:00:00 frozen\n");
  ASSERT_EQ(Kivdevice({"clock", "real"}).exitCode, 0);
  CommandResult real = Kivdevice({"clock", "advance", "1h"});
  EXPECT_EQ(real.exitCode, 1);
  EXPECT_THAT(real.err, MatchesRegex("kivdevice: clock advance needs a frozen clock[^\n]+\n"));
  EXPECT_THAT(Kivdevice({"clock", "show"}).out, HasSubstr(" real"));
}

// Given a clock near the end of the year 9999, advance should refuse a span
// that ends past it, as set and offset refuse such a time, and leave the
// clock where it was; a span that ends inside it still moves the clock.
TEST_F(ClockAdvanceTest, RefusesASpanPastTheLastYear) {
  ASSERT_EQ(Kivdevice({"clock", "set", "9999-12-30 00:00:00"}).exitCode, 0);
  for (const char* span : {"2d", "366d"}) {
    CommandResult result = Kivdevice({"clock", "advance", span});
    EXPECT_EQ(result.exitCode, 2) << span;
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: '[0-9]+d' would move the clock past the year "
                                         "9999; it stays at 9999-12-30 00:00:00\n"))
        << span;
  }
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "9999-12-30 00:00:00 frozen\n");
  EXPECT_EQ(Kivdevice({"clock", "advance", "1d"}).exitCode, 0);
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "9999-12-31 00:00:00 frozen\n");
}

}  // namespace
}  // namespace emulator
