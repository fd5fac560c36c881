// The switch report read from a journal: which writes belong to which
// switch, what each value was before, what counts as changed.
#include "emulator/explain/switch_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/emulated/process/process_table.h"
#include "platform/journal.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace em = platform::emulated;

constexpr std::u16string_view kTools = u"\\Program Files\\Kivanta\\KivTools.exe";

void Apply(std::string_view line) {
  platform::Journal("registry", line);
}

struct Shown {
  std::string name;
  std::string before;
  std::string after;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> Changes(const SwitchEntry& entry) {
  std::vector<Shown> shown;
  for (const ValueChange& change : entry.changed) {
    shown.push_back({SettingName(change.place),
                     change.before ? SettingWords(change.place, *change.before) : "(none)",
                     SettingWords(change.place, change.after)});
  }
  return shown;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.name << ": " << shown.before << " -> " << shown.after;
}

// Given a switch whose process writes among another's, the report should
// hold its own writes alone, each with the value it had just before: the
// profile's, a later write by someone else, or none at all.
TEST(SwitchReportTest, AValueBeforeIsTheLastOneTheDeviceHadWhoeverWroteIt) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u"SetMode 4"));
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0xFFFFFFFF");
  // Another process changes a value while the switch runs: not its write,
  // but what it finds.
  ASSERT_EQ(
      device.Kivdevice({"reg", "set", "HKCU", "\\ControlPanel\\Volume", "Ringer", "REG_DWORD", "0"})
          .exitCode,
      0);
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Ringer REG_DWORD 0x99999999");
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Mute REG_DWORD 0x00000007");  // as built
  Apply("RegSetValue HKCU \\ControlPanel\\New Thing REG_SZ x");
  platform::Journal("bluetooth", "BthSetMode 1");
  platform::Journal("password", "SetPassword *** ***");
  platform::Journal("window", "SendMessage \"KivWnd\" 0x62E 0 4");
  Apply("RegSetValue HKCU \\ControlPanel\\Notifications\\NewSMS Duration REG_DWORD 0x00000005");
  const int64_t last = device.LastJournalSeq();
  // The notification events end the application: what the process does
  // afterwards is not the switch's.
  platform::Journal("ril", "RIL_GetCallList");
  Apply("RegSetValue HKCU \\ControlPanel\\Phone Vol REG_DWORD 0x00000000");

  std::vector<SwitchEntry> report = ReadSwitchReport(5);
  ASSERT_EQ(report.size(), 1u);
  const SwitchEntry& entry = report.front();
  EXPECT_EQ(entry.from, 3);  // the mode of new data files
  EXPECT_EQ(entry.to, 4);
  EXPECT_EQ(entry.cause, kiv::SwitchCause::ByHand);
  EXPECT_EQ(entry.unchanged, 1);
  const std::vector<Shown> expected = {
      {"System Volume", "60%", "100%"},
      {"Phone Volume", "0%", "60%"},
      {"HKCU \\ControlPanel\\New Thing", "(none)", "x"},
      {"BT State", "(none)", "connectable"},
      {"Password (code)", "(none)", "***"},
      {"Notifications: NewSMS (Flash for)", "10 minutes", "5 minutes"},
  };
  EXPECT_EQ(Changes(entry), expected);
  EXPECT_EQ(entry.lastSeq, last);
}

// Given two switches of one process, the second should end the first's
// writes, find the first's values before its own and name the mode the
// first applied as its mode before.
TEST(SwitchReportTest, TheNextSwitchOfAProcessEndsItsWrites) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(em::RecordLaunchedProcess(::getpid(), device.LastJournalSeq(), kTools, u""));
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x33333333");
  platform::Journal("password", "SetPassword *** ***");
  platform::Journal("window", "SendMessage \"KivWnd\" 0x62E 0 1");
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x33333333");
  platform::Journal("window", "SendMessage \"KivWnd\" 0x62E 0 2");
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Key REG_DWORD 0x00000000");
  Apply("RegSetValue HKCU \\ControlPanel\\Volume Key REG_DWORD 0x00000001");  // the last counts
  platform::Journal("password", "SetPassword *** ***");

  std::vector<SwitchEntry> both = ReadSwitchReport(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].to, 1);
  EXPECT_EQ(both[0].lastSeq + 1, both[1].firstSeq);
  EXPECT_EQ(Changes(both[0]), (std::vector<Shown>{{"System Volume", "60%", "20%"},
                                                  {"Password (code)", "(none)", "***"}}));

  std::vector<SwitchEntry> last = ReadSwitchReport(1);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].from, 1);
  EXPECT_EQ(last[0].to, 2);
  EXPECT_EQ(last[0].unchanged, 1);
  // A secret is never known to be unchanged.
  EXPECT_EQ(Changes(last[0]),
            (std::vector<Shown>{{"HKCU \\ControlPanel\\Volume Key", "0x00000002", "0x00000001"},
                                {"Password (code)", "***", "***"}}));
}

}  // namespace
}  // namespace emulator
