#include "KivTools/ui/settings/notifications_page.h"

#include <gtest/gtest.h>

#include "KivTools/config/notification_blocks.h"
#include "KivTools/ui/settings/editor_test_fixture.h"
#include "platform/registry.h"

namespace kiv {
namespace {

using settings::ShownNotificationBits;

// Given Options values, the switches should show the bits only for the base
// plus 1 to 31.
TEST(NotificationBitsTest, ShowsOnlyTheBasePlusOneToThirtyOne) {
  const struct {
    int options;
    uint32_t bits;
  } cases[] = {
      {0x40000000 + 0x1F, 0x1F}, {0x40000000 + 0x08, 0x08}, {0x40000000 + 0x10, 0x10}, {1, 0},
      {0x40000000 + 0x20, 0},    {0x40000000, 0},           {0x4000000B, 0x0B},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownNotificationBits(c.options), c.bits) << c.options;
  }
}

class NotificationsPageTest : public test::EditorFixture {
 public:
  void OpenPage() {
    OpenEditor();
    ChoosePage(test::kNotificationsPage);
  }
  // Play, repeat, display, vibrate, flash.
  std::array<int, 5> Checks() {
    return {StateAt(20, 102).check, StateAt(40, 124).check, StateAt(20, 146).check,
            StateAt(150, 146).check, StateAt(20, 168).check};
  }
};

// Given the mode's blocks, the list should hold the device's events, the
// first block shown; a duration outside the list leaves its selection.
TEST_F(NotificationsPageTest, LoadsTheBlocks) {
  ConfigFile mode;
  mode.Open(ModeFilePath(3));
  NotificationBlock first = GetNotificationBlock(mode, 1);
  first.options = 0x40000000 + 0x1F;
  first.duration = 7;
  first.wave = u"alarm2";
  SetNotificationValues(mode, first);
  mode.Save();
  OpenPage();
  auto events = StateAt(20, 78);
  EXPECT_EQ(events.selected, 0);
  EXPECT_EQ(events.text, first.name);
  EXPECT_EQ(static_cast<int>(events.items.size()), mode.CountNotifications());
  EXPECT_EQ(Checks(), (std::array<int, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(StateAt(136, 168).selected, 0);
  EXPECT_EQ(StateAt(120, 102).text, u"alarm2");
}

// Given a switch, a sound or a duration is changed, the block should be
// written with the base, the checked bits, the duration and the sound.
TEST_F(NotificationsPageTest, StoresTheBlockFromTheControls) {
  OpenPage();
  const std::u16string name = StateAt(20, 78).text;
  for (int x : {20, 150}) {  // display and vibrate
    if (StateAt(x, 146).check == 0) {
      TapAt(x, 146);
    }
  }
  if (StateAt(20, 102).check == 1) {
    TapAt(20, 102);
  }
  ChooseAt(136, 168, 3);
  ChooseAt(120, 102, 0);
  driver().Tap(SaveButton());
  ConfigFile mode;
  mode.Open(ModeFilePath(3));
  std::optional<NotificationValues> values = ReadOrAddNotification(mode, name, u"");
  ASSERT_TRUE(values);
  const uint32_t others = (StateAt(40, 124).check ? 0x10 : 0) | (StateAt(20, 168).check ? 0x04 : 0);
  EXPECT_EQ(static_cast<uint32_t>(values->options), 0x40000000u | 0x08 | 0x02 | others);
  EXPECT_EQ(values->duration, 15);
  EXPECT_EQ(values->wave, u"alarm1");
}

// Given a mode without blocks on a device without notification events, the
// list should stay empty and the switches store nothing.
TEST_F(NotificationsPageTest, AnEmptyListStoresNothing) {
  ConfigFile mode;
  mode.Open(ModeFilePath(3));
  std::u16string text = mode.Text();
  const size_t blocks = text.find(u"\t<Notification");
  text.erase(blocks, text.find(u"<\\Mode>") - blocks);
  mode.Close();
  mode.AppendText(text);
  mode.Save();
  // Events with names of five characters or fewer bring no block.
  auto events =
      platform::RegKey::Open(platform::Hive::CurrentUser, u"\\ControlPanel\\Notifications");
  ASSERT_TRUE(events);
  for (uint32_t i = 0; i < events->SubKeyCount(); ++i) {
    platform::RegKey::Open(platform::Hive::CurrentUser,
                           u"\\ControlPanel\\Notifications\\" + *events->EnumSubKey(i))
        ->SetString(u"", u"Short");
  }
  OpenPage();
  EXPECT_TRUE(StateAt(20, 78).items.empty());
  TapAt(20, 146);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeText(3).find(u"<Notification"), std::u16string::npos);
}

}  // namespace
}  // namespace kiv
