#include "KivTools/ui/lock_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KivTools/switching/window_switches.h"
#include "KivTools/ui/window_test_util.h"
#include "common/data_paths.h"
#include "platform/controls.h"
#include "platform/file.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::string_view kRunKivTools =
    "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivTools.exe\" ";

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

class LockScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
    test::KeepModes({1, 2, 3, 4, 5});
  }
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([] {
      OpenLockScreen();
      return int64_t{0};
    });
  }
  static void SetLength(const DialogDriver& driver, int hours, int minutes) {
    Hwnd picker = driver.Controls(platform::kDateTimePickClass).at(0);
    platform::SystemTime time = platform::GetLocalTime();
    time.hour = hours;
    time.minute = minutes;
    ASSERT_TRUE(platform::DateTimeSetSystemTime(picker, time));
  }
  // The button, not the title of the same text.
  static Hwnd LockButton(const DialogDriver& driver) {
    for (Hwnd button : driver.Controls(platform::kButtonClass)) {
      if (platform::GetWindowText(button, 50) == u"Lock") {
        return button;
      }
    }
    return Hwnd::None;
  }
  static Hwnd ModeList(const DialogDriver& driver) {
    return driver.Controls(platform::kComboBoxClass).at(0);
  }
  std::string GlobalBytes() const {
    std::ifstream in(m_device.HostPath(GlobalConfigPath()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  test::TestDevice m_device;
};

// Given a nameless mode 2, the list should leave it out and each entry
// should still lock its own mode: the third entry is mode 4, locked for
// 01:30 with mode 3 to return to.
TEST_F(LockScreenTest, LocksTheModeOfTheChosenEntry) {
  platform::SaveTextFile(ModeFilePath(2), u"<Mode Name : >\n");
  auto driver = Open();
  Hwnd list = ModeList(*driver);
  std::vector<std::u16string> entries;
  for (int i = 0; i < platform::ComboBoxGetCount(list); ++i) {
    entries.push_back(platform::ComboBoxGetLBText(list, i));
  }
  EXPECT_THAT(entries, ElementsAre(u"Mute", u"Normal", u"Loud", u"Soft"));
  EXPECT_EQ(platform::ComboBoxGetCurSel(list), 0);
  std::optional<platform::SystemTime> start =
      platform::DateTimeGetSystemTime(driver->Controls(platform::kDateTimePickClass).at(0));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->hour * 60 + start->minute, 20);
  platform::ComboBoxSetCurSel(list, 2);
  SetLength(*driver, 1, 30);
  m_device.NewJournalLines();
  driver->Tap(LockButton(*driver));
  driver->Result();
  EXPECT_EQ(test::Global(keys::kSwitchOption), u"10");
  EXPECT_EQ(test::Global(keys::kSwitchMode), u"3");
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"4");
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_TRUE(AnyStartsWith(journal, "RegSetValue"));
  EXPECT_THAT(journal, Contains(std::string(kRunKivTools) + "2026-12-14 09:30:00"));
}

// Given a length of 00:00, "Lock" should say why it does nothing (in the
// owner's language) and keep the window for another choice; "Quit" then
// closes it without changing a file.
TEST_F(LockScreenTest, RefusesALockOfNoLength) {
  ASSERT_TRUE(platform::SaveTextFile(LanguageFilePath(),
                                     u"<Choose how long the lock lasts : Wähle die Dauer>\n"));
  const std::string before = GlobalBytes();
  auto driver = Open();
  SetLength(*driver, 0, 0);
  m_device.NewJournalLines();
  driver->Tap(LockButton(*driver));
  ASSERT_NE(driver->ControlWithText(u"Wähle die Dauer"), Hwnd::None);
  driver->Tap(driver->ControlWithText(u"OK"));
  EXPECT_FALSE(driver->Finished());
  EXPECT_TRUE(platform::IsWindowVisible(driver->Window()));
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
  EXPECT_EQ(GlobalBytes(), before);
  EXPECT_FALSE(AnyStartsWith(m_device.NewJournalLines(), "CeRunAppAtTime"));
  EXPECT_FALSE(BeginLock(2, LockDuration{0, 0}));
}

// Given a lock of mode 4 that will return to mode 3 (or to 4 itself), "Stop"
// should end the hold, bring the mode back only when it differs, and ask for
// the next automatic wake-up in place of the lock's end.
TEST_F(LockScreenTest, StopEndsTheLockAndReschedules) {
  for (std::u16string returnTo : {u"3", u"4"}) {
    SCOPED_TRACE(std::string(returnTo.begin(), returnTo.end()));
    test::SetGlobal(keys::kSwitchOption, u"10");
    test::SetGlobal(keys::kDefaultMode, u"4");
    test::SetGlobal(keys::kSwitchMode, returnTo);
    auto driver = Open();
    EXPECT_EQ(driver->Controls(platform::kStaticClass).size(), 1u);
    Hwnd notice = driver->Controls(platform::kStaticClass).at(0);
    EXPECT_EQ(platform::GetWindowText(notice, 300), u"Loud - Locked");
    Hwnd stop = driver->ControlWithText(u"Stop");
    m_device.NewJournalLines();
    driver->Tap(stop);
    driver->Result();
    EXPECT_EQ(test::Global(keys::kSwitchOption), u"1");
    EXPECT_EQ(test::Global(keys::kDefaultMode), returnTo);
    std::vector<std::string> journal = m_device.NewJournalLines();
    EXPECT_EQ(AnyStartsWith(journal, "RegSetValue"), returnTo == u"3");
    EXPECT_THAT(journal, Contains(std::string(kRunKivTools) + "2026-12-15 08:00:05"));
  }
}

// Given a lock, the notice should close by itself and leave the lock as it
// is.
TEST_F(LockScreenTest, TheNoticeClosesByItself) {
  test::SetGlobal(keys::kSwitchOption, u"10");
  test::SetGlobal(keys::kSwitchMode, u"2");
  const std::string before = GlobalBytes();
  auto driver = Open();
  EXPECT_EQ(platform::GetWindowText(driver->Window(), 50), u"KivLockMenu");
  platform::Rect window = platform::GetScreenRect(driver->Window());
  EXPECT_EQ(window.right - window.left, 160);
  EXPECT_EQ(window.bottom - window.top, 54);
  driver->Result();
  EXPECT_EQ(GlobalBytes(), before);
}

// Given a lock screen open, a second "Lock" should bring it to the front and
// open no other.
TEST_F(LockScreenTest, ASecondLockBringsTheOpenOneToTheFront) {
  auto driver = Open();
  OpenLockScreen();
  int screens = 0;
  for (Hwnd hwnd : platform::EnumTopLevelWindows()) {
    screens += platform::GetWindowText(hwnd, 50) == u"KivLockMenu" ? 1 : 0;
  }
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(platform::GetForegroundWindow(), driver->Window());
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
}

}  // namespace
}  // namespace kiv
