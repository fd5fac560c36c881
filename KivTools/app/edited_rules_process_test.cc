// Rules edited in the settings editor, opened from the tools window as a
// person opens it, then lived by the real programs on the device: a time
// rule reached by the clock, a blocked number calling in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/config/global_config.h"
#include "KivTools/ui/settings/editor_test_fixture.h"
#include "platform/clock.h"

namespace kiv {
namespace {

using platform::Hwnd;

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

class EditedRulesProcessTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Kivdevice({"clock", "set", "2026-12-14 07:00:00"});  // a Monday
  }
  void TearDown() override {
    EditorFixture::TearDown();
    m_device.Kivdevice({"poweroff"});
  }

  std::string Kivdevice(const std::vector<std::string>& args) const {
    test::CommandResult result = m_device.Kivdevice(args);
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
    return result.out;
  }

  // The tools window as "Tools" opens it, with its "Configure" tapped.
  void OpenEditorFromTools() {
    m_driver = std::make_unique<test::DialogDriver>([] {
      RunTools();
      return int64_t{0};
    });
    driver().Tap(driver().ControlWithText(u"Configure"));
    ASSERT_NE(driver().ControlWithText(u"Save"), Hwnd::None);
  }

  // Saves, leaves a switch view, closes the editor and quits the tools
  // window, which applies the current mode and schedules the next wake-up.
  void SaveAndQuit() {
    driver().Tap(SaveButton());
    if (Hwnd back = driver().ControlWithText(u"Back"); platform::IsWindowVisible(back)) {
      driver().Tap(back);
    }
    driver().Tap(CloseButton());
    driver().Tap(driver().ControlWithText(u"Quit"));
    EXPECT_EQ(driver().Result(), 0);
    // Its thread gone, this process no longer keeps the device busy.
    m_driver.reset();
  }

  int Count(const std::vector<std::string>& lines, std::string_view prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with(prefix);
    }));
  }
};

// Given a Monday 08:00 rule added to mode 4 on the time view, the wake-up
// registered when the tools window closes should switch to mode 4 at that
// minute, and again a week later but not on the days between.
TEST_F(EditedRulesProcessTest, ATimeRuleSetInTheEditorSwitchesWhenItsTimeComes) {
  OpenEditorFromTools();
  ChooseAt(70, 10, 3);  // Loud, mode 4
  ChoosePage(test::kSwitchesPage);
  TapAt(50, 140);            // "Time"
  driver().Tap(At(15, 80));  // Monday
  platform::SystemTime at = platform::GetLocalTime();
  at.hour = 8;
  at.minute = 0;
  platform::DateTimeSetSystemTime(At(165, 80), at);
  TapAt(193, 130);  // "+"
  SaveAndQuit();
  ASSERT_EQ(ModeValue(4, u"Switch Time"), u"1:8:0/");
  EXPECT_EQ(test::TestDevice::WakeUpTime(u"\\Program Files\\Kivanta\\KivTools.exe"),
            "2026-12-14 08:00:05");

  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"3");
  Kivdevice({"clock", "advance", "1h30m"});  // Monday 08:30
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"4");

  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  Kivdevice({"clock", "advance", "6d"});  // Sunday 08:30
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"3");
  Kivdevice({"clock", "advance", "1d"});  // Monday 08:30
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"4");
}

// Given a contact's number picked into the blocked numbers list of the
// current mode, the background window should hang up when it calls, from
// abroad too, and let another caller ring.
TEST_F(EditedRulesProcessTest, ANumberBlockedInTheEditorIsHungUpWhenItCalls) {
  Kivdevice({"contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile", "0612345678"});
  Kivdevice({"contacts", "add", "--first", "Bob", "--last", "Ray", "--mobile", "06 98 76 54 32"});
  OpenEditorFromTools();
  ChoosePage(test::kCallFilterPage);
  driver().Tap(EnableBox());
  TapAt(120, 78);  // "Accept All": the list is of blocked numbers
  TapAt(20, 150);
  ASSERT_NE(driver().ControlWithText(u"Blocked Numbers List"), Hwnd::None);
  driver().Tap(driver().ControlWithText(u"+"));
  Hwnd picker = driver().Controls(platform::kListViewClass).at(0);
  ASSERT_EQ(test::ListViewRows(picker, 1).size(), 2u);
  driver().TapInside(picker, platform::Point{20, 18 + 16 * 1 + 8});  // Bob Ray
  driver().Tap(driver().ControlWithText(u"Add"));
  driver().Tap(driver().ControlWithText(u"Validate"));
  SaveAndQuit();
  ConfigFile list;
  ASSERT_TRUE(list.Open(CallFilterListPath(3)));
  EXPECT_EQ(list.GetValue(u"ConvertedNumbersList"), u"0698765432/");
  list.Close();

  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  struct Call {
    const char* number;
    int hangUps;
  };
  for (Call call : {Call{"+33698765432", 1}, Call{"0612345678", 0}}) {
    const int64_t since = m_device.LastJournalSeq();
    Kivdevice({"radio", "incoming", call.number});
    Kivdevice({"wait-idle"});
    EXPECT_EQ(Count(m_device.JournalLines(since), "RIL_Hangup"), call.hangUps) << call.number;
  }
  const std::string radio = Kivdevice({"radio", "state"});
  EXPECT_EQ(radio.find("call idle"), std::string::npos) << radio;
  EXPECT_NE(radio.find("caller 0612345678"), std::string::npos) << radio;
}

}  // namespace
}  // namespace kiv
