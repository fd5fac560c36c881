#include "KivTools/ui/mode_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/ui/window_test_util.h"
#include "common/mode_windows.h"
#include "platform/controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kStartLock = "CreateProcess \"\\Program Files\\Kivanta\\KivTools.exe\" Lock 0x10";

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

class ModeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
  }
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([] {
      RunModeMenu();
      return int64_t{0};
    });
  }

  test::TestDevice m_device;
};

// Given modes 1, 2 and 5 with mode 2 current, the menu should show their
// three buttons in rows with mode 2 greyed, then "Settings", "Lock" and
// "Quit", in a centred window 74 + 66 high.
TEST_F(ModeMenuTest, ShowsOneButtonPerExistingMode) {
  test::KeepModes({1, 2, 5});
  test::SetGlobal(keys::kDefaultMode, u"2");
  auto driver = Open();
  std::vector<std::u16string> texts;
  std::vector<int> tops;
  for (Hwnd button : driver->Controls(platform::kButtonClass)) {
    texts.push_back(platform::GetWindowText(button, 100));
    tops.push_back(platform::GetWindowRect(button).top);
    EXPECT_EQ(driver->State(button).style & ~platform::WS_DISABLED, 0x50010000u);
  }
  EXPECT_THAT(texts, ElementsAreArray({u"Mute", u"Quiet", u"Soft", u"Settings", u"Lock", u"Quit"}));
  EXPECT_THAT(tops, ElementsAreArray({5, 27, 49, 76, 96, 116}));
  EXPECT_FALSE(platform::IsWindowEnabled(driver->ControlWithText(u"Quiet")));
  EXPECT_TRUE(platform::IsWindowEnabled(driver->ControlWithText(u"Soft")));
  platform::Rect window = platform::GetScreenRect(driver->Window());
  EXPECT_EQ(window.left, 55);
  EXPECT_EQ(window.top, 90);
  EXPECT_EQ(window.right - window.left, 130);
  EXPECT_EQ(window.bottom - window.top, 140);
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
}

// Given the hold free or held by a calendar appointment, a mode button
// should apply the mode, make it current, leave the hold, and close.
TEST_F(ModeMenuTest, AModeButtonSwitchesAndCloses) {
  for (std::u16string hold : {u"1", u"8"}) {
    SCOPED_TRACE(std::string(hold.begin(), hold.end()));
    test::KeepModes({1, 2, 3, 4, 5});
    test::SetGlobal(keys::kSwitchOption, hold);
    test::SetGlobal(keys::kDefaultMode, u"3");
    auto driver = Open();
    m_device.NewJournalLines();
    driver->Tap(driver->ControlWithText(u"Loud"));
    driver->Result();
    EXPECT_EQ(test::Global(keys::kDefaultMode), u"4");
    EXPECT_EQ(test::Global(keys::kSwitchOption), hold);
    EXPECT_TRUE(AnyStartsWith(m_device.NewJournalLines(), "RegSetValue"));
  }
}

// Given a mode file deleted while the menu is open, its button should
// apply nothing and leave the current mode as it was.
TEST_F(ModeMenuTest, AVanishedModeIsNotMadeCurrent) {
  test::KeepModes({1, 2, 3, 4, 5});
  auto driver = Open();
  platform::DeleteFile(ModeFilePath(4));
  m_device.NewJournalLines();
  driver->Tap(driver->ControlWithText(u"Loud"));
  driver->Result();
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"3");
  EXPECT_FALSE(AnyStartsWith(m_device.NewJournalLines(), "RegSetValue"));
}

// Given the current mode missing, no button is greyed.
TEST_F(ModeMenuTest, GreysNothingWhenTheCurrentModeIsMissing) {
  test::KeepModes({1, 2, 3, 5});
  test::SetGlobal(keys::kDefaultMode, u"4");
  auto driver = Open();
  for (Hwnd button : driver->Controls(platform::kButtonClass)) {
    EXPECT_TRUE(platform::IsWindowEnabled(button));
  }
  driver->Close();
  driver->Result();
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"4");
}

// Given the lock hold, "Menu" should start the lock screen instead and
// close.
TEST_F(ModeMenuTest, HandsOverToTheLockScreenDuringALock) {
  test::KeepModes({1, 2, 3});
  test::SetGlobal(keys::kSwitchOption, u"10");
  m_device.NewJournalLines();
  Open()->Result();
  EXPECT_THAT(m_device.NewJournalLines(), Contains(kStartLock));
}

// Given "Lock", the menu should start the lock screen and close without
// switching.
TEST_F(ModeMenuTest, LockStartsTheLockScreen) {
  test::KeepModes({1, 2, 3});
  auto driver = Open();
  m_device.NewJournalLines();
  driver->Tap(driver->ControlWithText(u"Lock"));
  driver->Result();
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_THAT(journal, Contains(kStartLock));
  EXPECT_FALSE(AnyStartsWith(journal, "RegSetValue"));
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"3");
}

// Given "Settings", the tools window should open in the menu's place; when
// it closes the current mode is applied again and the next wake-up asked.
TEST_F(ModeMenuTest, SettingsOpensTheToolsWindowAndReappliesAfter) {
  test::KeepModes({1, 2, 3});
  auto driver = Open();
  driver->Tap(driver->ControlWithText(u"Settings"));
  EXPECT_EQ(platform::GetWindowText(driver->Window(), 50), u"KivTools");
  EXPECT_FALSE(driver->Finished());
  m_device.NewJournalLines();
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_TRUE(AnyStartsWith(journal, "RegSetValue"));
  EXPECT_THAT(journal,
              Contains(StartsWith("CeRunAppAtTime \"\\Program Files\\Kivanta\\KivTools.exe\" "
                                  "2026-12-15 08:00:05")));
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"3");
}

// Given a menu open, a second "Menu" should bring it to the front and open
// no second one.
TEST_F(ModeMenuTest, ASecondStartBringsTheOpenMenuToTheFront) {
  test::KeepModes({1, 2, 3});
  auto driver = Open();
  RunModeMenu();
  int menus = 0;
  for (Hwnd hwnd : platform::EnumTopLevelWindows()) {
    menus += platform::GetWindowText(hwnd, 50) == u"KivMenu" ? 1 : 0;
  }
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(platform::GetForegroundWindow(), driver->Window());
  driver->Close();
}

}  // namespace
}  // namespace kiv
