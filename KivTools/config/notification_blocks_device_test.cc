/*
 * Runs AddDeviceNotifications against the test device's registry and checks both the returned
 * count and the resulting mode text. The expected blocks come from shared test data, and some
 * tests create further event keys and run the scan again. Repeated runs show that the count covers
 * known events too, while the text grows only by new ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "KivTools/config/device_events_test_util.h"
#include "KivTools/config/notification_blocks.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

constexpr int kCountedEvents = std::size(test::kStandardEventBlocks);

// The test framework builds a new fixture for each test, so m_device exists before the body
// touches the registry.
class DeviceNotifications : public ::testing::Test {
 protected:
  ConfigFile Mode(std::u16string_view text) {
    ConfigFile mode;
    mode.AppendText(text);
    return mode;
  }
  test::TestDevice m_device;
};

// The exact text comparison also pins the place: after the mode's last entry and before its end
// tag.
TEST_F(DeviceNotifications, GivenAModeWithoutBlocksWeShouldAddOneDefaultBlockPerLongNamedEvent) {
  ConfigFile mode = Mode(u"<Mode>\n\t<A : 1>\n<\\Mode>");
  const int added = AddDeviceNotifications(mode);
  EXPECT_EQ(added, kCountedEvents);
  EXPECT_EQ(mode.CountNotifications(), added);
  EXPECT_EQ(mode.Text(), u"<Mode>\n\t<A : 1>\n" + test::ExpectedDeviceBlocks() + u"<\\Mode>");
}

TEST_F(DeviceNotifications, GivenBlocksAlreadyThereWeShouldKeepThemAndAddOnlyNewEvents) {
  ConfigFile mode = Mode(u"<Mode>\n<\\Mode>");
  AddDeviceNotifications(mode);
  NotificationBlock first = GetNotificationBlock(mode, 1);
  // Values that differ from the defaults make it visible if a second run were to overwrite the
  // block.
  SetNotificationValues(mode, {first.name, 5, 7, u"\\My Documents\\own.wav"});
  const std::u16string edited = mode.CopyText();

  // Every name is found this time, so the count is the same as before although nothing is
  // inserted.
  EXPECT_EQ(AddDeviceNotifications(mode), kCountedEvents);
  EXPECT_EQ(mode.Text(), edited);

  auto key = platform::RegKey::Create(platform::Hive::CurrentUser,
                                      u"\\ControlPanel\\Notifications\\Calendar");
  ASSERT_TRUE(key);
  key->SetString(u"", u"Calendar: Reminder");
  key->SetString(u"Wave", u"\\Windows\\Alarm3.wav");
  AddDeviceNotifications(mode);
  // The new event goes above the first block, which moves the edited one from number 1 to number
  // 2.
  EXPECT_EQ(GetNotificationBlock(mode, 1),
            (NotificationBlock{u"Calendar: Reminder", 1073741832, 10, u"\\Windows\\Alarm3.wav"}));
  EXPECT_EQ(GetNotificationBlock(mode, 2),
            (NotificationBlock{first.name, 5, 7, u"\\My Documents\\own.wav"}));
}

// "Fives" has five characters and "Sixers" six, on either side of the limit. "Phone2" shows that
// the exclusion compares the whole key path, not its beginning.
TEST_F(DeviceNotifications, GivenNewEventsWeShouldSkipNamesOfFiveCharactersOrFewer) {
  const struct {
    std::u16string_view subKey;
    std::u16string_view name;
    std::u16string_view wave;  // empty: no Wave value
    bool added;
  } events[] = {
      {u"Five", u"Fives", u"\\Windows\\Alarm1.wav", false},
      {u"Six", u"Sixers", u"", true},
      {u"Empty", u"", u"\\Windows\\Alarm1.wav", false},
      {u"Phone2", u"Phone: second line", u"\\Windows\\Ring2.wav", true},
  };
  ConfigFile mode = Mode(u"<Mode>\n<\\Mode>");
  const int before = AddDeviceNotifications(mode);
  for (const auto& e : events) {
    auto key = platform::RegKey::Create(
        platform::Hive::CurrentUser, u"\\ControlPanel\\Notifications\\" + std::u16string(e.subKey));
    ASSERT_TRUE(key);
    key->SetString(u"", e.name);
    if (!e.wave.empty()) {
      key->SetString(u"Wave", e.wave);
    }
  }
  // Two of the four new keys qualify. The later insert ends up on top, so "Phone: second line" is
  // block 1 and "Sixers" block 2.
  EXPECT_EQ(AddDeviceNotifications(mode), before + 2);
  EXPECT_EQ(GetNotificationBlock(mode, 1),
            (NotificationBlock{u"Phone: second line", 1073741832, 10, u"\\Windows\\Ring2.wav"}));
  // Without a Wave value the event is still added, with an empty wave.
  EXPECT_EQ(GetNotificationBlock(mode, 2), (NotificationBlock{u"Sixers", 1073741832, 10, u""}));
  EXPECT_EQ(mode.Text().find(u"Fives"), std::u16string::npos);
}

// The text has neither a block nor a mode end tag, so each event is counted while its insert is
// skipped.
TEST_F(DeviceNotifications, GivenATextWithoutAnchorsWeShouldCountEventsButInsertNothing) {
  ConfigFile mode = Mode(u"<Kivanta>\n<\\Kivanta>");
  EXPECT_EQ(AddDeviceNotifications(mode), kCountedEvents);
  EXPECT_EQ(mode.Text(), u"<Kivanta>\n<\\Kivanta>");
}

}  // namespace
}  // namespace kiv
