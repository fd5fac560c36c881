#include <gtest/gtest.h>

#include "KivTools/config/data_files.h"
#include "KivTools/config/global_config.h"
#include "KivTools/config/global_test_util.h"
#include "KivTools/switching/calendar_switch.h"
#include "KivTools/switching/mode_tray_test_util.h"
#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using test::SetGlobal;

void SetValue(std::u16string_view path, std::u16string_view key, std::u16string_view value) {
  ConfigFile file;
  file.Open(path);
  file.SetValue(key, value);
  file.Save();
}

// DefaultMode, SwitchMode and SwitchOption, e.g. "1 3 8".
std::string SwitchState() {
  std::u16string state = ReadGlobalValue(keys::kDefaultMode) + u" " +
                         ReadGlobalValue(keys::kSwitchMode) + u" " +
                         ReadGlobalValue(keys::kSwitchOption);
  return std::string(state.begin(), state.end());
}

class CalendarCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDataFiles(); }

  static void Add(std::string_view start, std::string_view end, int busy,
                  std::u16string_view categories) {
    test::Appointment appointment;
    appointment.start = Time(start);
    appointment.end = Time(end);
    appointment.busyStatus = busy;
    appointment.categories = categories;
    ASSERT_TRUE(test::TestDevice::AddAppointment(appointment));
  }
  static platform::FileTime Time(std::string_view text) {
    return platform::SystemTimeToFileTime(
        test::TestDevice::ParseTime(text).value_or(platform::SystemTime{}));
  }
  static void SetRules(int mode, std::u16string_view rules) {
    SetValue(ModeFilePath(mode), u"Calendar Rule", rules);
  }
  // The check as a wake-up at this minute runs it.
  void CheckAt(std::string_view minute) {
    std::string time = std::string(minute) + ":05";
    ASSERT_TRUE(test::TestDevice::FreezeClock(platform::FileTimeToSystemTime(Time(time))));
    CalendarConnection connection;
    CheckCalendarSwitch(connection);
  }

  test::TestDevice m_device;
  test::ModeTray m_tray;
};

// Given a matching rule in the current mode, the start should apply the
// target and hold it; the end should bring back the mode left.
TEST_F(CalendarCheckTest, StartSwitchesAndEndReturns) {
  SetRules(3, u"2:3:Work/4:2:Work/");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"Homework, Work");
  CheckAt("2026-12-16 09:59");
  EXPECT_EQ(SwitchState(), "3 -1 1");
  CheckAt("2026-12-16 10:00");
  EXPECT_EQ(SwitchState(), "4 3 8");
  EXPECT_EQ(m_tray.notices(), 1);
  EXPECT_EQ(
      platform::RegReadDword(platform::Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume"),
      0xFFFFFFFFu);
  CheckAt("2026-12-16 10:30");
  EXPECT_EQ(SwitchState(), "4 3 8");
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(SwitchState(), "3 -1 1");
  EXPECT_EQ(m_tray.notices(), 2);
}

struct NoSwitchCase {
  const char* what;
  std::u16string_view rules;
  int busy;
  std::u16string_view categories;
  std::u16string_view globalSwitch;
  std::u16string_view modeSwitch;
};

// Given an appointment that no rule of the current mode takes, or calendar
// switching off, the start should change nothing.
TEST_F(CalendarCheckTest, NoSwitchWithoutAMatchOrWhenOff) {
  const NoSwitchCase cases[] = {
      {"other status", u"1:3:Work/", 2, u"Work", u"1", u"1"},
      {"category in another case", u"1:2:Work/", 2, u"work", u"1", u"1"},
      {"empty status means free", u"1::/", 2, u"Work", u"1", u"1"},
      {"rules of another mode only", u"", 2, u"Work", u"1", u"1"},
      {"switching off", u"1:-1:/", 2, u"Work", u"0", u"1"},
      {"current mode keeps its own", u"1:-1:/", 2, u"Work", u"1", u"0"},
  };
  SetRules(5, u"1:-1:/");
  int day = 10;
  for (const NoSwitchCase& c : cases) {
    SetRules(3, c.rules);
    SetGlobal(keys::kSwitchCalendar, c.globalSwitch);
    SetValue(ModeFilePath(3), keys::kSwitchCalendar, c.modeSwitch);
    std::string date = "2026-12-" + std::to_string(day++);
    Add(date + " 10:00", date + " 11:00", c.busy, c.categories);
    CheckAt(date + " 10:00");
    EXPECT_EQ(SwitchState(), "3 -1 1") << c.what;
  }
  EXPECT_EQ(m_tray.notices(), 0);
}

// Given the lock hold, a start should only record its target; the device
// stays in the locked mode.
TEST_F(CalendarCheckTest, LockHoldOnlyRecords) {
  SetGlobal(keys::kSwitchOption, kHoldLock);
  SetRules(3, u"1:-1:/");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"");
  CheckAt("2026-12-16 10:00");
  EXPECT_EQ(SwitchState(), "3 1 10");
  EXPECT_EQ(m_tray.notices(), 0);
}

// Given an appointment ending in the minute another begins, the check
// should first return, then switch for the new one.
TEST_F(CalendarCheckTest, EndAndStartInOneMinuteRunTwoPasses) {
  SetRules(3, u"1:2:Work/4:-1:Personal/");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"Work");
  Add("2026-12-16 11:00", "2026-12-16 12:00", 0, u"Personal");
  CheckAt("2026-12-16 10:00");
  EXPECT_EQ(SwitchState(), "1 3 8");
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(SwitchState(), "4 3 8");
  EXPECT_EQ(m_tray.notices(), 3);
  CheckAt("2026-12-16 12:00");
  EXPECT_EQ(SwitchState(), "3 -1 1");
}

// Given a second appointment inside the first, its rules should come from
// the mode the first one switched to, and the end of the first should
// still return to the mode before both.
TEST_F(CalendarCheckTest, OverlappingAppointments) {
  SetRules(3, u"1:2:Work/");
  SetRules(1, u"2:-1:Call/");
  Add("2026-12-16 10:00", "2026-12-16 12:00", 2, u"Work");
  Add("2026-12-16 11:00", "2026-12-16 11:30", 1, u"Call");
  CheckAt("2026-12-16 10:00");
  EXPECT_EQ(SwitchState(), "1 3 8");
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(SwitchState(), "2 1 8");
  CheckAt("2026-12-16 11:30");
  EXPECT_EQ(SwitchState(), "1 -1 1");
  CheckAt("2026-12-16 12:00");
  EXPECT_EQ(SwitchState(), "3 -1 1");
}

// Given a time entry recorded in SwitchMode during the appointment, the end
// should go to that mode instead of the one interrupted.
TEST_F(CalendarCheckTest, EndGoesToTheModeRecordedMeanwhile) {
  SetRules(3, u"1:-1:/");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"");
  CheckAt("2026-12-16 10:00");
  SetGlobal(keys::kSwitchMode, u"5");
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(SwitchState(), "5 -1 1");
}

// Given a reached mode whose own SwitchCalendar is "0", the end should not
// bring the device back, but it should end the hold (nothing recorded to
// return to), so that time entries apply again; the end of an appointment
// that did not lead there leaves the hold alone.
TEST_F(CalendarCheckTest, ReachedModeThatKeepsItselfEndsTheHold) {
  SetRules(3, u"1:-1:Work/");
  SetValue(ModeFilePath(1), keys::kSwitchCalendar, u"0");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"Work");
  Add("2026-12-16 10:15", "2026-12-16 10:30", 2, u"Gym");
  CheckAt("2026-12-16 10:00");
  EXPECT_EQ(SwitchState(), "1 3 8");
  SetGlobal(keys::kSwitchMode, u"4");  // a time entry recorded meanwhile
  CheckAt("2026-12-16 10:30");
  EXPECT_EQ(SwitchState(), "1 4 8") << "another appointment's end";
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(SwitchState(), "1 -1 1");
  EXPECT_EQ(m_tray.notices(), 1) << "no return was applied";
}

// Given an appointment over midnight, the end on the next day should still
// bring the device back.
TEST_F(CalendarCheckTest, AppointmentOverMidnightReturns) {
  SetRules(3, u"1:-1:Night/");
  Add("2026-12-15 22:00", "2026-12-16 07:00", 2, u"Night");
  CheckAt("2026-12-15 22:00");
  EXPECT_EQ(SwitchState(), "1 3 8");
  CheckAt("2026-12-16 07:00");
  EXPECT_EQ(SwitchState(), "3 -1 1");
}

// Given a missing SwitchMode key, the end should return to the rule's mode
// rather than to a mode named by nothing.
TEST_F(CalendarCheckTest, MissingSwitchModeReturnsToTheRulesMode) {
  SetRules(3, u"1:-1:/");
  Add("2026-12-16 10:00", "2026-12-16 11:00", 2, u"");
  CheckAt("2026-12-16 10:00");
  ConfigFile global;
  global.Open(GlobalConfigPath());
  std::u16string text = global.Text();
  global.Close();
  size_t line = text.find(u"\t<SwitchMode : 3>");
  ASSERT_NE(line, text.npos);
  text.erase(line, text.find(u'\n', line) + 1 - line);
  ConfigFile rewritten;
  rewritten.Open(GlobalConfigPath());
  rewritten.Replace(0, rewritten.Text().size(), text);
  rewritten.Save();
  CheckAt("2026-12-16 11:00");
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"3");
  EXPECT_EQ(ReadGlobalValue(keys::kSwitchOption), kHoldFree);
}

// Given categories of this year's appointments, the list should hold an
// empty item first, then each piece once, as the combo box's prefix search
// (ignoring case) lets it in.
TEST_F(CalendarCheckTest, CategoryList) {
  ASSERT_TRUE(
      test::TestDevice::FreezeClock(platform::FileTimeToSystemTime(Time("2026-12-16 09:00:00"))));
  Add("2025-12-01 10:00", "2025-12-01 11:00", 2, u"Old");
  Add("2026-01-01 00:00", "2026-01-01 01:00", 2, u"Work, Personal");
  Add("2026-03-01 10:00", "2026-03-01 11:00", 2, u"personal,Gym");
  Add("2026-04-01 10:00", "2026-04-01 11:00", 2, u"Workshop, Work");
  Add("2026-05-01 10:00", "2026-05-01 11:00", 2, u"");
  CalendarConnection connection;
  EXPECT_EQ(ListCalendarCategories(connection),
            (std::vector<std::u16string>{u"", u"Work", u"Personal", u"Gym", u"Workshop"}));
  EXPECT_FALSE(connection.isOpen());
}

// Given more than 30 appointments this year, only the first 30 should be
// read for the category list.
TEST_F(CalendarCheckTest, CategoryListReadsAt30Items) {
  ASSERT_TRUE(
      test::TestDevice::FreezeClock(platform::FileTimeToSystemTime(Time("2026-12-16 09:00:00"))));
  for (int day = 1; day <= 31; ++day) {
    std::string date = "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    Add(date + " 10:00", date + " 11:00", 2, u"C" + ToText(day));
  }
  CalendarConnection connection;
  std::vector<std::u16string> list = ListCalendarCategories(connection);
  ASSERT_EQ(list.size(), 31u);
  EXPECT_EQ(list[30], u"C30");
}

}  // namespace
}  // namespace kiv
