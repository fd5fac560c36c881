#include <gtest/gtest.h>

#include <functional>

#include "KivTools/switching/cell_switch.h"
#include "KivTools/ui/settings/editor_test_fixture.h"
#include "common/text.h"
#include "platform/clock.h"

namespace kiv {
namespace {

using platform::Hwnd;
using Rows = std::vector<std::vector<std::u16string>>;

class SwitchesPageTest : public test::EditorFixture {
 protected:
  void OpenView(int buttonY) {
    ChoosePage(test::kSwitchesPage);
    TapAt(50, buttonY);
  }
  void OpenTimeView() { OpenView(140); }
  void OpenCalendarView() { OpenView(161); }
  void OpenLocationView() { OpenView(182); }
  Hwnd TimeList() const { return At(15, 105); }
  Hwnd CalendarList() const { return At(15, 105); }
  Hwnd DayButton(int day) const { return At(15 + 20 * day, 80); }

  void SetPickerTime(int hour, int minute) {
    platform::SystemTime time = platform::GetLocalTime();
    time.hour = hour;
    time.minute = minute;
    platform::DateTimeSetSystemTime(At(165, 80), time);
  }

  bool VisibleAt(int x, int y) const {
    for (Hwnd control : m_driver->Controls()) {
      platform::Rect rect = platform::GetWindowRect(control);
      if (rect.left == x && rect.top == y && platform::IsWindowVisible(control)) {
        return true;
      }
    }
    return false;
  }

  void WriteFile(std::u16string_view path, std::u16string_view text) {
    ASSERT_TRUE(platform::SaveTextFile(path, text));
  }
};

// Given the overview, its permissions load from the mode and store "1" or
// "0" when tapped, and no Enable box shows; a permission changed is an
// unsaved change like any other, so Close asks and Save writes it.
TEST_F(SwitchesPageTest, PermissionsAreUnsavedChanges) {
  SetModeValues(3, {{u"SwitchCalendar", u"1"}, {u"SwitchTime", u"0"}, {u"SwitchCellID", u"01"}});
  OpenEditor();
  ChoosePage(test::kSwitchesPage);
  EXPECT_FALSE(VisibleAt(3, 61)) << "no Enable box";
  EXPECT_EQ(StateAt(20, 75).check, 1);
  EXPECT_EQ(StateAt(20, 93).check, 0);
  EXPECT_EQ(StateAt(20, 111).check, 1);
  TapAt(20, 75);
  TapAt(20, 93);
  driver().Tap(CloseButton());
  ASSERT_TRUE(Asking());
  Answer(u"Save");
  EXPECT_EQ(ModeValue(3, u"SwitchCalendar"), u"0");
  EXPECT_EQ(ModeValue(3, u"SwitchTime"), u"1");
  EXPECT_EQ(ModeValue(3, u"SwitchCellID"), u"01");
}

// Given stored switch times, the time view shows them last first with padded
// times; a rule added for Monday and Sunday at 7:05 goes on top, and the
// rows are stored in the order shown.
TEST_F(SwitchesPageTest, TimeRulesShowAndStoreInListOrder) {
  SetModeValues(3, {{u"Switch Time", u"135:8:30/67:10:5/"}, {u"EnableProgrammedSwitches", u"1"}});
  OpenEditor();
  OpenTimeView();
  EXPECT_TRUE(platform::IsWindowVisible(driver().ControlWithText(u"Back")));
  EXPECT_FALSE(platform::IsWindowVisible(CloseButton()));
  EXPECT_EQ(test::ListViewRows(TimeList(), 2),
            (Rows{{u"-----SS", u"10:05"}, {u"M-W-F--", u"08:30"}}));
  driver().Tap(DayButton(0));
  driver().Tap(DayButton(6));
  SetPickerTime(7, 5);
  TapAt(193, 130);
  EXPECT_EQ(test::ListViewRows(TimeList(), 2)[0],
            (std::vector<std::u16string>{u"M-----S", u"7:5"}));
  EXPECT_EQ(ModeValue(3, u"Switch Time"), u"135:8:30/67:10:5/") << "not saved yet";
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Switch Time"), u"17:7:5/67:10:05/135:08:30/");

  driver().TapInside(TimeList(), platform::Point{20, 18 + 16 * 1 + 8});
  TapAt(193, 160);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Switch Time"), u"17:7:5/135:08:30/");
}

// Given day names translated to whole words, the days stored are still the
// days of the row, not read back from its text.
TEST_F(SwitchesPageTest, LongDayLabelsKeepTheRightDays) {
  WriteFile(LanguageFilePath(), u"<Monday : Mon>\n<Tuesday : Tue>\n<Sunday : Sun>\n");
  SetModeValues(3, {{u"Switch Time", u"27:9:00/"}, {u"EnableProgrammedSwitches", u"1"}});
  OpenEditor();
  OpenTimeView();
  EXPECT_EQ(test::ListViewRows(TimeList(), 2), (Rows{{u"-Tue----Sun", u"09:00"}}));
  driver().Tap(DayButton(0));
  SetPickerTime(6, 0);
  TapAt(193, 130);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Switch Time"), u"1:6:0/27:09:00/");
}

// Given the view's Enable box unchecked, the list empties on the screen and
// "0" is stored while the rules stay; the view survives a change of page and
// "Back" returns to the overview.
TEST_F(SwitchesPageTest, EnableBoxBackAndTheViewKeptAcrossPages) {
  SetModeValues(3, {{u"Switch Time", u"1:8:00/"}, {u"EnableProgrammedSwitches", u"1"}});
  OpenEditor();
  OpenTimeView();
  driver().Tap(EnableBox());
  EXPECT_EQ(platform::ListViewGetItemCount(TimeList()), 0);
  EXPECT_FALSE(State(TimeList()).enabled);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"EnableProgrammedSwitches"), u"0");
  EXPECT_EQ(ModeValue(3, u"Switch Time"), u"1:8:00/");

  ChoosePage(test::kVolumesPage);
  ChoosePage(test::kSwitchesPage);
  EXPECT_TRUE(platform::IsWindowVisible(TimeList())) << "the time view again";
  driver().Tap(driver().ControlWithText(u"Back"));
  EXPECT_TRUE(platform::IsWindowVisible(At(20, 75)));
  EXPECT_TRUE(platform::IsWindowVisible(CloseButton()));
  EXPECT_FALSE(VisibleAt(3, 61)) << "no Enable box";
}

// Given stored rules, a view whose Enable box is turned off and on again, or
// that opened disabled and is turned on, should show the stored rules again,
// so that its "+" adds to them instead of replacing them.
TEST_F(SwitchesPageTest, ReEnablingAViewKeepsItsStoredRules) {
  struct Case {
    const char* view;
    std::u16string_view enableKey;
    std::u16string_view ruleKey;
    std::u16string_view stored;
    int openY;
    int rows;
    std::function<void()> add;
    std::u16string_view saved;
  };
  const Case cases[] = {
      {"time", u"EnableProgrammedSwitches", u"Switch Time", u"135:8:30/67:10:5/", 140, 2,
       [this] {
         driver().Tap(DayButton(0));
         SetPickerTime(7, 5);
         TapAt(193, 130);
       },
       u"1:7:5/67:10:05/135:08:30/"},
      {"calendar", u"EnableOutlook", u"Calendar Rule", u"4:2:Gym/", 161, 1,
       [this] { TapAt(207, 140); }, u"1:-1:/4:2:Gym/"},
      {"location", u"EnableLocation", u"CellLacID", u"9-9/", 182, 1,
       [this] {
         driver().TapInside(At(10, 80), platform::Point{20, 18 + 8});
         TapAt(160, 182);
       },
       u"300-400/9-9/"},
  };
  WriteFile(CellIdFilePath(), u"<TimeInterval : 5>\n\n16-12 09:30 : 300-400\n");
  for (const Case& c : cases) {
    for (std::u16string_view enabled : {u"1", u"0"}) {
      SCOPED_TRACE(std::string(c.view) + (enabled == u"1" ? " turned off and on" : " opened off"));
      SetModeValues(3, {{c.ruleKey, c.stored}, {c.enableKey, enabled}});
      OpenEditor();
      OpenView(c.openY);
      Hwnd rules = c.openY == 182 ? At(145, 80) : At(15, 105);
      if (enabled == u"1") {
        driver().Tap(EnableBox());
        EXPECT_EQ(platform::ListViewGetItemCount(rules), 0) << "emptied on the screen";
      }
      driver().Tap(EnableBox());
      EXPECT_EQ(platform::ListViewGetItemCount(rules), c.rows);
      c.add();
      driver().Tap(SaveButton());
      EXPECT_EQ(ModeValue(3, c.ruleKey), c.saved);
      EXPECT_EQ(ModeValue(3, c.enableKey), u"1");
      driver().Close();
      m_driver.reset();
    }
  }
}

// Given modes named Work and Work late, calendar rules load with their mode
// names and statuses, and a new rule is stored with the number of the mode
// named, its status code and its category; separators typed in a category
// cannot break the stored list.
TEST_F(SwitchesPageTest, CalendarRulesNameTheirModes) {
  SetModeValues(4, {{u"Mode Name", u"Work"}});
  SetModeValues(5, {{u"Mode Name", u"Work late"}});
  SetModeValues(3, {{u"Calendar Rule", u"5:2:Gym/4:-1:/9:4:x:y/"}, {u"EnableOutlook", u"1"}});
  OpenEditor();
  OpenCalendarView();
  EXPECT_EQ(test::ListViewRows(CalendarList(), 3), (Rows{{u"", u"Out of office", u"x:y"},
                                                         {u"Work", u"", u""},
                                                         {u"Work late", u"Busy", u"Gym"}}));
  Hwnd modes = At(15, 80);
  for (int i = 0; i < platform::ComboBoxGetCount(modes); ++i) {
    if (platform::ComboBoxGetLBText(modes, i) == u"Work") {
      Choose(modes, i);
    }
  }
  ChooseAt(85, 80, 3);  // Tentative
  platform::SetWindowText(At(160, 80), u"Team/A>B");
  TapAt(207, 140);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Calendar Rule"), u"4:1:Team A B/0:3:x:y/4:-1:/5:2:Gym/");
}

// Given the calendar view as it opens, a rule added without touching its
// lists should be for the first mode and any status.
TEST_F(SwitchesPageTest, ARuleAddedAtOnceIsForTheFirstMode) {
  SetModeValues(3, {{u"Calendar Rule", u""}, {u"EnableOutlook", u"1"}});
  OpenEditor();
  OpenCalendarView();
  EXPECT_EQ(StateAt(15, 80).selected, 0);
  EXPECT_EQ(StateAt(85, 80).selected, 0);
  TapAt(207, 140);
  EXPECT_EQ(test::ListViewRows(CalendarList(), 3), (Rows{{u"Mute", u"", u""}}));
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Calendar Rule"), u"1:-1:/");
}

// Given seven time rules, an eighth should be refused with a notice, as
// only seven are read back; the rules stay as they were.
TEST_F(SwitchesPageTest, AnEighthTimeRuleIsRefused) {
  const std::u16string seven = u"1:1:00/2:2:00/3:3:00/4:4:00/5:5:00/6:6:00/7:7:00/";
  SetModeValues(3, {{u"Switch Time", seven}, {u"EnableProgrammedSwitches", u"1"}});
  OpenEditor();
  OpenTimeView();
  ASSERT_EQ(platform::ListViewGetItemCount(TimeList()), 7);
  driver().Tap(DayButton(0));
  TapAt(193, 130);
  ASSERT_NE(driver().ControlWithText(u"A mode holds at most 7 switch times"), Hwnd::None);
  driver().Tap(driver().ControlWithText(u"OK"));
  EXPECT_EQ(platform::ListViewGetItemCount(TimeList()), 7);
  EXPECT_EQ(ModeValue(3, u"Switch Time"), seven);
  driver().Close();
  m_driver.reset();

  // One row fewer, and one may be added again.
  OpenEditor();
  OpenTimeView();
  driver().TapInside(TimeList(), platform::Point{20, 18 + 8});
  TapAt(193, 160);
  driver().Tap(DayButton(0));
  TapAt(193, 130);
  EXPECT_EQ(platform::ListViewGetItemCount(TimeList()), 7);
}

// Given a cell log as long as the system keeps it, every report line it
// holds should be there to pick, the oldest at the bottom.
TEST_F(SwitchesPageTest, TheLocationViewShowsTheWholeCellLog) {
  std::u16string log = u"<TimeInterval : 5>\n\n";
  const int reports = 3000;
  for (int i = 0; i < reports; ++i) {
    log += Format(u"%d:%d : %d-%d\n", {i / 60 % 24, i % 60, 100, i});
  }
  ASSERT_LT(log.size(), kCellLogLimit);
  WriteFile(CellIdFilePath(), log);
  SetModeValues(3, {{u"EnableLocation", u"1"}});
  OpenEditor();
  OpenLocationView();
  Hwnd available = At(10, 80);
  ASSERT_EQ(platform::ListViewGetItemCount(available), reports + 1);
  EXPECT_EQ(platform::ListViewGetItemText(available, reports - 1, 0), u"0:0 : 100-0");
  EXPECT_EQ(platform::ListViewGetItemText(available, 0, 0), u"1:59 : 100-2999");
}

// Given a cell log, the available list shows its report lines newest first
// (the empty line after the first at the bottom); "+" adds a cell once;
// "Clean" leaves the log's first line only.
TEST_F(SwitchesPageTest, CellsFromTheLogAndClean) {
  WriteFile(CellIdFilePath(),
            u"<TimeInterval : 5>\n\n16-12 08:00 : 100-200\n16-12 09:30 : 300-400\n");
  SetModeValues(3, {{u"CellLacID", u"9-9/"}, {u"EnableLocation", u"1"}});
  OpenEditor();
  OpenLocationView();
  Hwnd available = At(10, 80);
  Hwnd set = At(145, 80);
  EXPECT_EQ(test::ListViewRows(available, 1),
            (Rows{{u"16-12 09:30 : 300-400"}, {u"16-12 08:00 : 100-200"}, {u""}}));
  EXPECT_EQ(test::ListViewRows(set, 1), (Rows{{u"9-9"}}));
  driver().TapInside(available, platform::Point{20, 18 + 8});
  TapAt(160, 182);
  TapAt(160, 182);
  EXPECT_EQ(test::ListViewRows(set, 1), (Rows{{u"300-400"}, {u"9-9"}}));
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"CellLacID"), u"300-400/9-9/");

  TapAt(50, 182);
  EXPECT_EQ(platform::ListViewGetItemCount(available), 0);
  std::optional<std::vector<uint8_t>> bytes = platform::ReadFileBytes(CellIdFilePath());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "<TimeInterval : 5>\r\n");
}

}  // namespace
}  // namespace kiv
