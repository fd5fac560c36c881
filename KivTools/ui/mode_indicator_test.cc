#include "KivTools/ui/mode_indicator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivTools/ui/window_test_util.h"
#include "common/messages.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::HasSubstr;

class ModeIndicatorTest : public ::testing::Test {
 protected:
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([] {
      RunModeIndicator();
      return int64_t{0};
    });
  }
  static std::u16string Label(const DialogDriver& driver) {
    return platform::GetWindowText(driver.Controls(platform::kStaticClass).at(0), 300);
  }
  // Its own timer stopped: the test gives the ticks.
  static void HoldTimer(const DialogDriver& driver) {
    platform::KillTimer(driver.Window(), ModeIndicator::kTimer);
  }
  static void Tick(const DialogDriver& driver) {
    platform::PostMessage(driver.Window(), platform::WM_TIMER, ModeIndicator::kTimer, 0);
    driver.Settle();
  }

  test::TestDevice m_device;
};

// Given the existing modes and the current one, each next-mode message
// should show the next existing mode, and the mode shown at the second
// tick after the last step should become the current mode with the hold
// freed.
TEST_F(ModeIndicatorTest, StepsThroughExistingModesAndAppliesTheLastShown) {
  const struct {
    const char* given;
    std::initializer_list<int> modes;
    std::u16string current;
    std::vector<std::u16string> shown;
    std::u16string applied;
  } cases[] = {
      {"modes 1 to 5, mode 3 current", {1, 2, 3, 4, 5}, u"3", {u"Loud", u"Soft", u"Mute"}, u"1"},
      {"modes 1, 2 and 4", {1, 2, 4}, u"1", {u"Quiet", u"Loud", u"Mute", u"Quiet"}, u"2"},
      {"the current mode deleted", {1, 2, 4}, u"3", {u"Loud"}, u"4"},
      {"mode 7 after a gap", {2, 7}, u"2", {u"Mode 7"}, u"7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    test::KeepModes(c.modes);
    test::SetGlobal(keys::kDefaultMode, c.current);
    test::SetGlobal(keys::kSwitchOption, u"8");
    auto driver = Open();
    HoldTimer(*driver);
    for (const std::u16string& name : c.shown) {
      RunModeIndicator();  // a second start of the program
      EXPECT_EQ(Label(*driver), name);
    }
    Tick(*driver);
    EXPECT_FALSE(driver->Finished());
    Tick(*driver);
    driver->Result();
    EXPECT_EQ(test::Global(keys::kDefaultMode), c.applied);
    EXPECT_EQ(test::Global(keys::kSwitchOption), u"1");
  }
}

// Given the shown mode's file gone before the time-out, the calendar hold
// should still end, and nothing be applied or made current.
TEST_F(ModeIndicatorTest, AVanishedModeStillEndsTheHold) {
  test::KeepModes({1, 2, 3});
  test::SetGlobal(keys::kDefaultMode, u"3");
  test::SetGlobal(keys::kSwitchOption, u"8");
  auto driver = Open();
  HoldTimer(*driver);
  RunModeIndicator();
  ASSERT_EQ(Label(*driver), u"Mute");
  platform::DeleteFile(ModeFilePath(1));
  m_device.NewJournalLines();
  Tick(*driver);
  Tick(*driver);
  driver->Result();
  EXPECT_EQ(test::Global(keys::kSwitchOption), u"1");
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"3");
  for (const std::string& line : m_device.NewJournalLines()) {
    EXPECT_FALSE(line.starts_with("RegSetValue")) << line;
  }
}

// Given the clock frozen or running, the indicator's own timer should close
// it and apply the shown mode.
TEST_F(ModeIndicatorTest, ClosesByItselfUnderBothClocks) {
  for (bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen clock" : "running clock");
    if (frozen) {
      ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
    } else {
      ASSERT_EQ(m_device.Kivdevice({"clock", "real"}).exitCode, 0);
    }
    test::KeepModes({1, 2, 3, 4, 5});
    test::SetGlobal(keys::kDefaultMode, u"4");
    test::SetGlobal(keys::kSwitchOption, u"8");
    auto driver = Open();
    EXPECT_EQ(Label(*driver), u"Loud");
    driver->Result();
    EXPECT_EQ(test::Global(keys::kSwitchOption), u"1");
    EXPECT_EQ(test::Global(keys::kDefaultMode), u"4");
  }
}

// Given the lock hold, a start without words should open the lock screen
// instead and change nothing.
TEST_F(ModeIndicatorTest, OpensTheLockScreenDuringALock) {
  test::KeepModes({1, 2, 3});
  test::SetGlobal(keys::kSwitchOption, u"10");
  m_device.NewJournalLines();
  auto driver = Open();
  driver->Result();
  EXPECT_THAT(m_device.NewJournalLines(),
              Contains("CreateProcess \"\\Program Files\\Kivanta\\KivTools.exe\" Lock 0x10"));
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"3");
  EXPECT_EQ(test::Global(keys::kSwitchOption), u"10");
}

// Given a 96 dpi screen, the indicator should be centred at the size of the
// built-in icon and paint the current mode's picture beside its name.
TEST_F(ModeIndicatorTest, ShowsTheIconAndNameCentred) {
  test::KeepModes({1, 2, 3});
  auto driver = Open();
  HoldTimer(*driver);
  platform::Rect window = platform::GetScreenRect(driver->Window());
  EXPECT_EQ(window.left, 59);
  EXPECT_EQ(window.top, 134);
  EXPECT_EQ(window.right - window.left, 122);
  EXPECT_EQ(window.bottom - window.top, 54);
  EXPECT_EQ(platform::GetWindowText(driver->Window(), 50), u"KivGraph");
  Hwnd label = driver->Controls(platform::kStaticClass).at(0);
  EXPECT_EQ(Label(*driver), u"Normal");
  EXPECT_EQ(driver->State(label).style, 0x50000000u);
  platform::Rect place = platform::GetWindowRect(label);
  EXPECT_EQ(place.left, 52);
  EXPECT_EQ(place.top, 19);
  bool drawn = false;
  for (const platform::DisplayItem& item : platform::GetDisplayList(driver->Window())) {
    drawn = drawn || (item.kind == platform::DisplayItem::Kind::Image && item.text == u"res:119");
  }
  EXPECT_TRUE(drawn);
  driver->Close();
}

}  // namespace
}  // namespace kiv
