// The last switch read from the journal and the process table: a program's
// entries are told from those of an earlier program that had its host pid.
#include "emulator/last_switch.h"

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

}  // namespace
}  // namespace emulator
