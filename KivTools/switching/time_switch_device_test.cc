/*
 * Drives CheckTimeSwitch and ScheduleNextWakeUp on a test device whose mode files, global file,
 * calendar and clock the tests set. The outcome of a check is read from DefaultMode, SwitchMode
 * and the number of applications in the event log; the outcome of scheduling is the request
 * pending for the program's path. The clock is frozen, so the tests can compare exact times.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KivTools/config/event_log.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/switching/switching_test_util.h"
#include "KivTools/switching/time_switch.h"
#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using test::Global;
using test::SetClock;
using test::SetGlobal;
using test::SetModeValue;

// Not to be confused with SwitchTime without the space: this key holds a mode's list of entries,
// the other one turns time switching on or off.
constexpr std::u16string_view kSwitchTime = u"Switch Time";
// Has to equal the path that GetModuleFileName gives in the test, since ScheduleNextWakeUp
// registers under that name and PendingWakeUp looks here.
const std::u16string kProgram = u"\\Program Files\\Kivanta\\KivTools.exe";

platform::FileTime LocalTime(int year, int month, int day, int hour, int minute, int second) {
  return platform::SystemTimeToFileTime(
      test::MakeLocalTime(year, month, day, hour, minute, second));
}

// "YYYY-MM-DD HH:MM:SS" of the pending request of the main program, or "none".
std::string PendingWakeUp() {
  return test::TestDevice::WakeUpTime(kProgram);
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void AddAppointment(platform::FileTime start, platform::FileTime end) {
  test::Appointment appointment;
  appointment.subject = u"Meeting";
  appointment.start = start;
  appointment.end = end;
  ASSERT_TRUE(test::TestDevice::AddAppointment(appointment));
}

class TimeSwitchOnDevice : public test::ApplyFixture {};

// The fields up to currentSwitchTime are input, the rest is the expected outcome.
// currentSwitchTime is the on/off value in the file of mode 3, the mode that is current by
// default. A case in which nothing happens therefore expects DefaultMode 3, SwitchMode -1 and no
// application.
struct DueCase {
  const char* name;
  platform::SystemTime now;
  std::vector<std::pair<int, std::u16string>> entries;
  std::vector<std::pair<std::u16string_view, std::u16string_view>> global;
  std::u16string currentSwitchTime;
  std::u16string defaultMode;
  std::u16string switchMode;
  int applications;
};

TEST_F(TimeSwitchOnDevice, GivenEntriesDueOrNotWeShouldApplyRecordOrLeaveTheMode) {
  const platform::SystemTime thursday = test::kThursday;  // 07:04
  // The weekday is set by hand along with the day, because changing a field does not recompute the
  // others; 8 March 2026 is a Sunday.
  platform::SystemTime sunday = thursday;
  sunday.day = 8;
  sunday.dayOfWeek = 0;
  platform::SystemTime midnight = thursday;
  midnight.hour = 0;
  // In "lower mode wins" both modes are due on Thursday at 07:04, but the search goes upwards and
  // stops at mode 2 before it reaches mode 4. Under hold 8 or 10 the due mode 5 lands in
  // SwitchMode while DefaultMode stays 3. In the last case 4:07:04 would be due, but it is the
  // eighth entry and parsing stops after seven.
  const std::vector<DueCase> cases = {
      {"due entry", thursday, {{2, u"4:07:04/"}}, {}, u"1", u"2", u"-1", 1},
      {"one-digit hour", thursday, {{2, u"4:7:04/"}}, {}, u"1", u"2", u"-1", 1},
      {"lower mode wins",
       thursday,
       {{4, u"4:7:4/"}, {2, u"1234567:07:04/"}},
       {},
       u"1",
       u"2",
       u"-1",
       1},
      {"a later entry of a mode", thursday, {{6, u"1:07:04/4:07:04/"}}, {}, u"1", u"6", u"-1", 1},
      {"Sunday as 0", sunday, {{2, u"0:07:04/"}}, {}, u"1", u"2", u"-1", 1},
      {"Sunday as 7", sunday, {{2, u"7:07:04/"}}, {}, u"1", u"2", u"-1", 1},
      {"other weekday", thursday, {{2, u"12356:07:04/"}}, {}, u"1", u"3", u"-1", 0},
      {"other minute", thursday, {{2, u"4:07:05/4:06:04/"}}, {}, u"1", u"3", u"-1", 0},
      {"empty days", thursday, {{2, u":07:04/"}}, {}, u"1", u"3", u"-1", 0},
      {"calendar hold records",
       thursday,
       {{5, u"4:07:04/"}},
       {{u"SwitchOption", u"8"}},
       u"1",
       u"3",
       u"5",
       0},
      {"lock hold records",
       thursday,
       {{5, u"4:07:04/"}},
       {{u"SwitchOption", u"10"}},
       u"1",
       u"3",
       u"5",
       0},
      {"unreadable hold is free",
       thursday,
       {{2, u"4:07:04/"}},
       {{u"SwitchOption", u"x"}},
       u"1",
       u"2",
       u"-1",
       1},
      {"time switching off",
       thursday,
       {{2, u"4:07:04/"}},
       {{u"SwitchTime", u"0"}},
       u"1",
       u"3",
       u"-1",
       0},
      {"current mode keeps itself", thursday, {{2, u"4:07:04/"}}, {}, u"0", u"3", u"-1", 0},
      {"missing key counts as on", thursday, {{2, u"4:07:04/"}}, {}, u"", u"2", u"-1", 1},
      {"unreadable current mode",
       thursday,
       {{2, u"4:07:04/"}},
       {{u"DefaultMode", u"x"}},
       u"0",
       u"2",
       u"-1",
       1},
      {"impossible times",
       thursday,
       {{2, u"4:25:04/4:07:99/4:07:/4:-7:04/"}},
       {},
       u"1",
       u"3",
       u"-1",
       0},
      {"no digits read as 0", midnight, {{2, u"4:xx:04/"}}, {}, u"1", u"2", u"-1", 1},
      {"an empty hour is 0", midnight, {{2, u"4::04/"}}, {}, u"1", u"2", u"-1", 1},
      {"eighth entry ignored",
       thursday,
       {{2, u"1:1:1/1:1:2/1:1:3/1:1:4/1:1:5/1:1:6/1:1:7/4:07:04/"}},
       {},
       u"1",
       u"3",
       u"-1",
       0},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one device, so entries and switch state of the previous case have to go
    // first; the case's own values are written on top.
    test::ResetSwitchFiles(kSwitchTime);
    SetModeValue(3, u"SwitchTime", c.currentSwitchTime);
    for (const auto& [mode, value] : c.entries) {
      SetModeValue(mode, kSwitchTime, value);
    }
    for (const auto& [key, value] : c.global) {
      SetGlobal(key, value);
    }
    test::TestDevice::FreezeClock(c.now);
    // The log grows from case to case, so only the part added after this point is counted.
    const std::string logBefore = ReadLog();

    CheckTimeSwitch();

    EXPECT_EQ(Global(u"DefaultMode"), c.defaultMode);
    EXPECT_EQ(Global(u"SwitchMode"), c.switchMode);
    EXPECT_EQ(test::CountApplications(ReadLog().substr(logBefore.size())), c.applications);
  }
}

// Starts each test on Thursday 5 March 2026 at 07:04:09 with no entries. The log is remembered
// last, so that NewLog shows just what the test itself caused.
class ScheduleOnDevice : public test::ApplyFixture {
 protected:
  void SetUp() override {
    ApplyFixture::SetUp();
    test::ResetSwitchFiles(kSwitchTime);
    SetClock(2026, 3, 5, 7, 4, 9);
    m_logBefore = ReadLog();
  }
};

TEST_F(ScheduleOnDevice, GivenEntriesWeShouldRegisterTheNextOneAndLogBothChecks) {
  SetModeValue(1, kSwitchTime, u"1:07:04/");  // this minute: not the next one
  // Days 1 and 2 are not Thursday, yet 09:15 is chosen, as scheduling ignores weekdays. 25:00 is
  // no time of day and drops out, and 10:00 of mode 5 is later.
  SetModeValue(2, kSwitchTime, u"12:09:15/6:25:00/");
  SetModeValue(5, kSwitchTime, u"7:10:00/");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:15:05");
  EXPECT_EQ(NewLog(),
            "\n5-3 7:4:9\n\t- Check Next Time Switch Done"
            "\n5-3 7:4:9\n\t- Check Next Calendar Switch Done");
}

TEST_F(ScheduleOnDevice, GivenTheLastEntryOfTheDayPassedWeShouldWakeAtTheEarliestTomorrow) {
  // At 07:04 both entries are used up for today, the first because the current minute does not
  // count. Tomorrow the earlier one, 06:30, comes first although it belongs to the higher mode.
  SetModeValue(2, kSwitchTime, u"4:07:04/");
  SetModeValue(3, kSwitchTime, u"4:06:30/");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-06 06:30:05");

  test::ResetSwitchFiles(kSwitchTime);
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-06 07:04:05") << "no entries: the same minute tomorrow";

  // 06:00 has passed at 23:30, so the next day is also the next month and year.
  SetClock(2026, 12, 31, 23, 30, 0);
  SetModeValue(4, kSwitchTime, u"1234567:6:0/");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2027-01-01 06:00:05");
}

TEST_F(ScheduleOnDevice, GivenOnlyImpossibleEntriesWeShouldNeverScheduleThem) {
  // Hour 25, minute 60 and hour -1 cannot exist, and 99999 is cut to 99, which cannot either. The
  // result is the same as with no entries: this minute tomorrow.
  SetModeValue(2, kSwitchTime, u"4:25:00/4:08:60/4:-1:10/4:99999:5/");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-06 07:04:05");
}

// An empty minute reads as 0: "4:08:/" on a Thursday at 07:04 wakes the
// program at 08:00:05 that day, and switches then.
TEST_F(ScheduleOnDevice, GivenAnEntryWithAnEmptyMinuteWeShouldWakeAndSwitchAtTheHour) {
  SetModeValue(2, kSwitchTime, u"4:08:/");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 08:00:05");
  // Moves the clock to exactly the moment that was requested, to show that the scheduled and the
  // checked minute agree.
  SetClock(2026, 3, 5, 8, 0, 5);
  CheckTimeSwitch();
  EXPECT_EQ(Global(u"DefaultMode"), u"2");
}

TEST_F(ScheduleOnDevice, GivenTheHoldsWeShouldRegisterExceptUnderTheLock) {
  SetModeValue(2, kSwitchTime, u"4:09:00/");
  // The calendar hold does not stop the wake-ups: a due mode still has to be recorded as the
  // target.
  SetGlobal(u"SwitchOption", u"8");
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:00:05");

  // The lock screen's own request stays.
  platform::SystemTime lockEnd = platform::FileTimeToSystemTime(LocalTime(2026, 3, 5, 8, 30, 0));
  // Stored under the same program path, so a request made by ScheduleNextWakeUp would show up in
  // place of this one.
  ASSERT_TRUE(platform::CeRunAppAtTime(kProgram, lockEnd));
  const std::string logBefore = ReadLog();
  // The hold is read as a number from its leading digits, so 010 and 10x are the lock as well.
  for (std::u16string_view lock : {u"10", u"010", u"10x"}) {
    SetGlobal(u"SwitchOption", lock);
    ScheduleNextWakeUp(EventLog());
    EXPECT_EQ(PendingWakeUp(), "2026-03-05 08:30:00");
  }
  // An unchanged log shows that the lock is tested before any search for the next time begins.
  EXPECT_EQ(ReadLog(), logBefore);
}

TEST_F(ScheduleOnDevice, GivenAnEarlierAppointmentWeShouldWakeAtItsStartOrEnd) {
  SetModeValue(2, kSwitchTime, u"4:12:00/");
  AddAppointment(LocalTime(2026, 3, 5, 8, 0, 0), LocalTime(2026, 3, 5, 9, 0, 0));
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 08:00:05");

  // The appointment's start is no longer ahead, so its end at 09:00 is the next boundary, still
  // before the entry at 12:00.
  SetClock(2026, 3, 5, 8, 0, 5);
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:00:05") << "in progress: its end";
}

TEST_F(ScheduleOnDevice, GivenABoundaryInTheMinuteOfTheWakeUpWeShouldNotWakeAgainAtOnce) {
  // Second 5 is the second at which wake-ups happen. The boundary at 07:04:30 would give 07:04:05
  // again, which is already now, so the request moves on to 07:05:05.
  SetClock(2026, 3, 5, 7, 4, 5);
  SetModeValue(2, kSwitchTime, u"4:07:04/");
  AddAppointment(LocalTime(2026, 3, 5, 7, 4, 30), LocalTime(2026, 3, 5, 7, 30, 0));
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 07:05:05");

  AddAppointment(LocalTime(2026, 3, 5, 7, 4, 5), LocalTime(2026, 3, 5, 7, 10, 0));
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 07:05:05") << "an appointment starting now";
}

TEST_F(ScheduleOnDevice, GivenABrokenCalendarStoreWeShouldScheduleByTheEntriesAlone) {
  SetModeValue(2, kSwitchTime, u"4:09:15/");
  // Were this appointment still found, the wake-up would be 08:00:05. With the store broken there
  // is no boundary, and the entry at 09:15 decides; both log lines appear all the same.
  AddAppointment(LocalTime(2026, 3, 5, 8, 0, 0), LocalTime(2026, 3, 5, 9, 0, 0));
  ASSERT_TRUE(test::TestDevice::BreakCalendarStore());
  ScheduleNextWakeUp(EventLog());
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:15:05");
  EXPECT_EQ(NewLog(),
            "\n5-3 7:4:9\n\t- Check Next Time Switch Done"
            "\n5-3 7:4:9\n\t- Check Next Calendar Switch Done");
}

}  // namespace
}  // namespace kiv
