/*
 * Runs ApplyModeFile on a test device and checks what it leaves behind: registry values, the
 * message the background window received and the event log, once for a file with a notification
 * block and once for a missing file.
 */
#include "KivTools/switching/switching_core.h"

#include <gtest/gtest.h>

#include "KivTools/config/notification_blocks.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "common/messages.h"
#include "platform/registry.h"

namespace kiv {
namespace {

class ApplyModeFileTest : public test::ApplyFixture {};

TEST_F(ApplyModeFileTest, GivenAModeFileWeShouldApplyItsSettingsThenItsNotifications) {
  OpenBackgroundWindow();
  std::u16string text =
      GatesOffText({{u"Enablesound", u"1"}, {u"Sound", u"3"}, {u"EnableNotifs", u"1"}});
  // The block goes inside the mode section, just before its closing tag; if the tag were absent,
  // find would give npos and insert would throw.
  text.insert(text.find(u"<\\Mode>"),
              FormatNotificationBlock({u"Reminders", 2, 4, u"\\Windows\\Alarm2.wav"}));
  WriteMode(ModeFilePath(5), text);

  ApplyModeFile(ModeFilePath(5));

  EXPECT_EQ(platform::RegReadDword(platform::Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Mute"),
            3u);
  EXPECT_EQ(platform::RegReadDword(platform::Hive::CurrentUser,
                                   u"\\ControlPanel\\Notifications\\Reminders", u"Duration"),
            4u);
  EXPECT_EQ(m_received, (std::vector<Received>{{KIVM_LOADCALLSETTINGS, 0, 5}}));
  // The notification line comes last, which shows the order of the two steps.
  EXPECT_EQ(NewLog(),
            "\n5-3 7:4:9  ****Apply Mode****\n\t- Sounds Settings Applied 0s"
            "\n\t- Reg/Pow/Bright Events Applied 0s\n\t- Refresh Mode display 0s"
            "\n\t- Notification Settings Applied ");
}

TEST_F(ApplyModeFileTest, GivenAModeFileThatDoesNotExistWeShouldApplyNothing) {
  OpenBackgroundWindow();
  const int64_t since = m_device.LastJournalSeq();
  ApplyModeFile(ModeFilePath(6));
  EXPECT_TRUE(m_device.JournalLines(since).empty());
  EXPECT_TRUE(m_received.empty());
  EXPECT_EQ(NewLog(), "");
}

}  // namespace
}  // namespace kiv
