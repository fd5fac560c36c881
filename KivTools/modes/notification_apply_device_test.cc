/*
 * Runs ApplyNotifications against the emulated device's registry, with mode files written for each
 * case. DeviceEvents takes a picture of all events, so a test can show both what changed and that
 * the rest did not. The log and the journal add the other half: a closed gate or a missing file
 * must leave no trace in either.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "KivTools/config/notification_blocks.h"
#include "KivTools/modes/apply_driver.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace kiv {
namespace {

using platform::Hive;
using platform::RegKey;
using ::testing::IsEmpty;

constexpr std::u16string_view kNotifications = u"\\ControlPanel\\Notifications";

// Options, Duration and Wave of every device event, by subkey.
std::map<std::u16string, NotificationBlock> DeviceEvents() {
  // The map is keyed by subkey name, which can differ from the display name: "NewSMS" shows itself
  // as "Messaging: New text message". Missing values become 0 or empty text, so events without
  // them can still be compared.
  std::map<std::u16string, NotificationBlock> events;
  std::optional<RegKey> root = RegKey::Open(Hive::CurrentUser, kNotifications);
  for (uint32_t i = 0; root && i < root->SubKeyCount(); ++i) {
    const std::u16string name = root->EnumSubKey(i).value_or(u"");
    std::optional<RegKey> event =
        RegKey::Open(Hive::CurrentUser, std::u16string(kNotifications) + u"\\" + name);
    events[name] = {event->QueryString(u"").value_or(u""),
                    static_cast<int>(event->QueryDword(u"Options").value_or(0)),
                    static_cast<int>(event->QueryDword(u"Duration").value_or(0)),
                    event->QueryString(u"Wave").value_or(u"")};
  }
  return events;
}

// Adds to the shared fixture a way to write a mode file whose EnableNotifs text and blocks are
// chosen by the test.
class ApplyNotifications : public test::ApplyFixture {
 protected:
  // Mode 3 with only these blocks.
  std::u16string ModeWithBlocks(std::u16string_view enableNotifs,
                                std::initializer_list<NotificationBlock> blocks) {
    std::u16string text = GatesOffText({{u"EnableNotifs", enableNotifs}});
    const size_t end = text.find(u"<\\Mode>");
    for (const NotificationBlock& block : blocks) {
      // The insert position stays fixed just before the closing line, so each block pushes the
      // earlier ones back and the file holds them in reverse order of the list.
      text.insert(end, FormatNotificationBlock(block));
    }
    return WriteMode(ModeFilePath(3), text);
  }
};

TEST_F(ApplyNotifications, GivenBlocksMatchingThreeEventsWeShouldChangeExactlyThoseThree) {
  // Two of the five blocks must have no effect: "No such event" has no counterpart, and "alarms"
  // differs from "Alarms" in case. Its values of 9 would show up if the comparison ignored case.
  const std::u16string path =
      ModeWithBlocks(u"1", {{u"Reminders", 5, 1, u"\\Windows\\Alarm3.wav"},
                            {u"No such event", 7, 7, u"\\Windows\\Notify.wav"},
                            {u"Messaging: New text message", -1, 0, u""},
                            {u"alarms", 9, 9, u"\\Windows\\Infbeg.wav"},
                            {u"Alarms", 1073741832, 10, u"\\My Documents\\my alarm.wav"}});
  // Taken before the run and then edited for three events, so the final comparison also covers
  // each event that should stay as it was.
  std::map<std::u16string, NotificationBlock> expected = DeviceEvents();
  expected[u"Reminders"] = {u"Reminders", 5, 1, u"\\Windows\\Alarm3.wav"};
  expected[u"NewSMS"] = {u"Messaging: New text message", -1, 0, u""};
  expected[u"Alarms"] = {u"Alarms", 1073741832, 10, u"\\My Documents\\my alarm.wav"};

  ModeApplier().ApplyNotifications(path);
  EXPECT_EQ(DeviceEvents(), expected);
  EXPECT_EQ(NewLog(), "\n\t- Notification Settings Applied ");
}

TEST_F(ApplyNotifications, GivenTheGateTextWeShouldApplyForEveryValueThatDoesNotReadAsZero) {
  const struct {
    std::u16string_view gate;
    // Leading blanks and trailing letters do not stop a number from being read, so " 7x" opens the
    // gate, while "off" holds no number and reads as 0.
    bool applies;
  } cases[] = {{u"1", true},  {u"2", true},   {u"-1", true}, {u" 7x", true},
               {u"0", false}, {u"00", false}, {u"", false},  {u"off", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToMultiByte(c.gate));
    // Puts the duration back to 5 in each round, so a 30 left by an earlier case cannot pass for a
    // fresh write.
    platform::RegWriteDword(Hive::CurrentUser, u"\\ControlPanel\\Notifications\\Alarms",
                            u"Duration", 5);
    // Moves the log baseline forward, since the cases share one log and NewLog should report this
    // round alone.
    m_logBefore = ReadLog();
    const int64_t since = m_device.LastJournalSeq();
    ModeApplier().ApplyNotifications(
        ModeWithBlocks(c.gate, {{u"Alarms", 3, 30, u"\\Windows\\Alarm1.wav"}}));
    EXPECT_EQ(DeviceEvents()[u"Alarms"].duration, c.applies ? 30 : 5);
    EXPECT_EQ(NewLog().empty(), !c.applies);
    if (!c.applies) {
      EXPECT_THAT(m_device.JournalLines(since), IsEmpty());
    }
  }
}

TEST_F(ApplyNotifications, GivenAMissingModeFileWeShouldTouchNothing) {
  const std::map<std::u16string, NotificationBlock> before = DeviceEvents();
  const int64_t since = m_device.LastJournalSeq();
  // This test writes no file for mode 7, so the applier meets a path with nothing behind it.
  ModeApplier().ApplyNotifications(ModeFilePath(7));
  EXPECT_EQ(DeviceEvents(), before);
  EXPECT_THAT(m_device.JournalLines(since), IsEmpty());
  EXPECT_EQ(NewLog(), "");
}

TEST_F(ApplyNotifications, GivenEventsWithoutDisplayNameOrWithALongOneWeShouldSkipThem) {
  auto unnamed = RegKey::Create(Hive::CurrentUser, u"\\ControlPanel\\Notifications\\Unnamed");
  unnamed->SetDword(u"Duration", 4);
  const std::u16string longName(120, u'x');  // 242 bytes: more than is read
  auto longer = RegKey::Create(Hive::CurrentUser, u"\\ControlPanel\\Notifications\\Long");
  longer->SetString(u"", longName);
  longer->SetDword(u"Duration", 4);
  // Both events get a block with exactly their name, empty or too long. Without the skip, the
  // durations of 1 and 2 would replace the 4 set above.
  ModeApplier().ApplyNotifications(
      ModeWithBlocks(u"1", {{u"", 1, 1, u""}, {longName, 2, 2, u"\\Windows\\Alarm1.wav"}}));
  EXPECT_EQ(DeviceEvents()[u"Unnamed"].duration, 4);
  EXPECT_EQ(DeviceEvents()[u"Long"].duration, 4);
}

}  // namespace
}  // namespace kiv
