// The last switch read from the journal and the process table: a program's
// entries are told from those of an earlier program that had its host pid.
#include "emulator/explain/last_switch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/emulated/process/process_table.h"
#include "platform/journal.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace em = platform::emulated;

constexpr std::u16string_view kTools = u"\\Program Files\\Kivanta\\KivTools.exe";
constexpr std::string_view kApply = "RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x1";

TEST(LastSwitchTest, AnEarlierProgramWithTheSameHostPidLendsItNoCellReport) {
  kiv::test::TestDevice device;
  // An earlier program with this pid queried the radio; then a cell was set.
  platform::Journal("ril", "RIL_GetCellTowerInfo");
  ASSERT_EQ(device.Kivdevice({"radio", "cell", "1234", "5678"}).exitCode, 0);
  // The pid comes round again: a scheduled start applies a mode.
  ASSERT_TRUE(
      em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u"AppRunAtTime"));
  platform::Journal("registry", kApply);

  std::optional<LastApply> last = FindLastApply();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->trigger, kiv::Trigger::Scheduled);
  EXPECT_EQ(last->commandLine, u"AppRunAtTime");
}

TEST(LastSwitchTest, ACellSetWhileTheProgramRunsIsItsCause) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(
      em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u"AppRunAtTime"));
  platform::Journal("ril", "RIL_Initialize");
  ASSERT_EQ(device.Kivdevice({"radio", "cell", "1234", "5678"}).exitCode, 0);
  platform::Journal("registry", kApply);

  std::optional<LastApply> last = FindLastApply();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->trigger, kiv::Trigger::Cell);
}

// Given the device's own write of the system volume (`reg set`, as its
// volume keys write it), no program applied a mode: it is no switch.
TEST(LastSwitchTest, TheOperatorsOwnVolumeWriteIsNoSwitch) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(
      em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u"AppRunAtTime"));
  platform::Journal("registry", kApply);
  ASSERT_EQ(
      device.Kivdevice({"reg", "set", "HKCU", "\\ControlPanel\\Volume", "Volume", "REG_DWORD", "0"})
          .exitCode,
      0);

  std::optional<LastApply> last = FindLastApply();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->trigger, kiv::Trigger::Scheduled);
  EXPECT_EQ(FindSwitches(5).size(), 1u);
}

// Given a lock whose end was due, a switch by the background window on a
// cell report should be named by the lock's end: the hold it ended, not the
// cell that only decided the mode once the hold was free.
TEST(LastSwitchTest, TheLocksEndIsTheCauseWhoeverSwitchedOnceItWasDue) {
  struct Case {
    const char* due;
    kiv::SwitchCause cause;
  } cases[] = {
      {"2026-12-16 11:50:00", kiv::SwitchCause::LockEnd},
      {"2026-12-16 11:50:01", kiv::SwitchCause::Cell},  // the lock still held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    kiv::test::TestDevice device;
    ASSERT_EQ(device.Kivdevice({"clock", "set", "2026-12-16 11:50:00"}).exitCode, 0);
    // The lock screen asks to be started when the lock ends.
    ASSERT_TRUE(em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u"Lock"));
    platform::Journal("runattime", std::string("CeRunAppAtTime \"\\Program Files\\Kivanta\\"
                                               "KivTools.exe\" ") +
                                       c.due);
    // The background window's radio thread reads the cell, then switches.
    ASSERT_TRUE(em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u""));
    platform::Journal("ril", "RIL_GetCellTowerInfo");
    platform::Journal("registry", kApply);

    std::optional<LastSwitch> last = FindLastSwitch();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->cause, c.cause);
  }
}

}  // namespace
}  // namespace emulator
