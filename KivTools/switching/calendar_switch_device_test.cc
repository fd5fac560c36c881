/*
 * Checks which start or end FindCalendarBoundary reports for a frozen clock and a known set of
 * appointments. Each test first creates a TestDevice, then sets the clock and adds appointments
 * through the helpers, and compares the result as text. The first test walks a table in the
 * scheduling form; the later ones cover comparison to the minute, a daily series, the 31-item cap
 * and a store that fails to open.
 */
#include "KivTools/switching/calendar_switch.h"

#include <gtest/gtest.h>

#include "KivTools/config/data_files.h"
#include "KivTools/config/global_config.h"
#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using test::Appointment;
using test::Repeat;

// Takes times with or without seconds. Text that does not parse is recorded as a failure, and the
// zero SystemTime put in its place lets the test run on without reading an empty optional.
platform::FileTime Time(std::string_view text) {
  std::optional<platform::SystemTime> time = test::TestDevice::ParseTime(text);
  EXPECT_TRUE(time) << text;
  return platform::SystemTimeToFileTime(time.value_or(platform::SystemTime{}));
}

void SetValue(std::u16string_view path, std::u16string_view key, std::u16string_view value) {
  ConfigFile file;
  file.Open(path);
  file.SetValue(key, value);
  file.Save();
}

void SetRules(int mode, std::u16string_view rules) {
  SetValue(ModeFilePath(mode), u"Calendar Rule", rules);
}

// The defaults let a table row give just its two times. The text members are views, so what they
// point to must outlive the Add call.
struct Appt {
  std::string_view start;
  std::string_view end;
  int busy = 2;
  std::u16string_view categories = u"";
  bool allDay = false;
};

// Returns the id that DeleteAppointment takes, or 0 when the appointment could not be added, which
// by itself fails no test.
int64_t Add(const Appt& appt, Repeat repeat = Repeat::None, std::string_view until = "") {
  Appointment appointment;
  appointment.start = Time(appt.start);
  appointment.end = Time(appt.end);
  appointment.busyStatus = appt.busy;
  appointment.categories = appt.categories;
  appointment.allDay = appt.allDay;
  appointment.repeat = repeat;
  if (!until.empty()) {
    appointment.repeatUntil = Time(until);
  }
  return test::TestDevice::AddAppointment(appointment).value_or(0);
}

// ASSERT_TRUE leaves just this helper on failure: the calling test carries on with the failure
// recorded.
void Freeze(std::string_view time) {
  ASSERT_TRUE(test::TestDevice::FreezeClock(platform::FileTimeToSystemTime(Time(time))));
}

// "2026-12-16 10:00:00 start" or "none".
std::string Describe(const std::optional<CalendarBoundary>& boundary) {
  if (!boundary) {
    return "none";
  }
  return test::TestDevice::TimeText(platform::SystemTimeToFileTime(boundary->time)) +
         (boundary->kind == BoundaryKind::Start ? " start" : " end");
}

// Each call uses a connection of its own and checks that it is closed afterwards, whether or not a
// boundary was found.
std::string Boundary(StartsOnly startsOnly = StartsOnly::No,
                     BoundaryForm form = BoundaryForm::Scheduling) {
  CalendarConnection connection;
  std::string described = Describe(FindCalendarBoundary(connection, startsOnly, form));
  EXPECT_FALSE(connection.isOpen());
  return described;
}

struct BoundaryCase {
  const char* what;
  std::string_view now;
  std::vector<Appt> appointments;
  std::string expected;
};

// Given a calendar and a time, the scheduling form should report the next
// start or end that matters, whatever the order the appointments were
// added in.
TEST(FindCalendarBoundaryTest, NextStartOrEnd) {
  // Where several boundaries lie ahead, the earliest wins: at 09:00, ends at 12:00 and 11:00 give
  // the 11:00 end. An appointment that ends before or as it starts gives no boundary, so 10:00 to
  // 09:30 is passed over for the 12:00 start. The last two rows fix the edge of now: at 10:00:00 a
  // 10:00 start still counts, at 10:00:05 it has passed and the 11:00 end is next.
  const BoundaryCase cases[] = {
      {"empty calendar", "2026-12-16 09:00:00", {}, "none"},
      {"next start",
       "2026-12-16 09:00:00",
       {{"2026-12-16 14:00", "2026-12-16 15:00"}, {"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 10:00:00 start"},
      {"in progress",
       "2026-12-16 09:00:00",
       {{"2026-12-16 08:00", "2026-12-16 11:00"}},
       "2026-12-16 11:00:00 end"},
      {"ended", "2026-12-16 09:00:00", {{"2026-12-16 07:00", "2026-12-16 08:00"}}, "none"},
      {"all-day ignored",
       "2026-12-16 09:00:00",
       {{"2026-12-16 00:00", "2026-12-17 00:00", 2, u"", true},
        {"2026-12-17 09:00", "2026-12-17 09:30"}},
       "2026-12-17 09:00:00 start"},
      {"overlap, second starts first",
       "2026-12-16 09:00:00",
       {{"2026-12-16 08:00", "2026-12-16 12:00"}, {"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 10:00:00 start"},
      {"overlap, second ends first",
       "2026-12-16 09:00:00",
       {{"2026-12-16 08:00", "2026-12-16 12:00"}, {"2026-12-16 08:30", "2026-12-16 11:00"}},
       "2026-12-16 11:00:00 end"},
      {"next one after the end",
       "2026-12-16 09:00:00",
       {{"2026-12-16 08:00", "2026-12-16 10:00"}, {"2026-12-16 11:00", "2026-12-16 12:00"}},
       "2026-12-16 10:00:00 end"},
      {"over midnight",
       "2026-12-16 06:00:00",
       {{"2026-12-15 22:00", "2026-12-16 07:00"}},
       "2026-12-16 07:00:00 end"},
      {"one from yesterday hides none of today's",
       "2026-12-16 11:30:00",
       {{"2026-12-15 22:00", "2026-12-17 07:00"},
        {"2026-12-16 10:00", "2026-12-16 11:00"},
        {"2026-12-16 14:00", "2026-12-16 15:00"}},
       "2026-12-16 14:00:00 start"},
      {"one from yesterday ending before today's next",
       "2026-12-16 06:00:00",
       {{"2026-12-15 22:00", "2026-12-16 07:00"}, {"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 07:00:00 end"},
      {"one from yesterday around one of today in progress",
       "2026-12-16 10:30:00",
       {{"2026-12-15 22:00", "2026-12-17 07:00"}, {"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 11:00:00 end"},
      {"lasting weeks",
       "2026-12-16 09:00:00",
       {{"2026-12-01 09:00", "2026-12-29 18:00"}},
       "2026-12-29 18:00:00 end"},
      {"ends before it starts",
       "2026-12-16 09:00:00",
       {{"2026-12-16 10:00", "2026-12-16 09:30"}, {"2026-12-16 12:00", "2026-12-16 13:00"}},
       "2026-12-16 12:00:00 start"},
      {"ends as it starts",
       "2026-12-16 09:00:00",
       {{"2026-12-16 10:00", "2026-12-16 10:00"}},
       "none"},
      {"all-day next to one in progress",
       "2026-12-16 09:00:00",
       {{"2026-12-16 08:00", "2026-12-17 12:00"},
        {"2026-12-17 00:00", "2026-12-18 00:00", 2, u"", true}},
       "2026-12-17 12:00:00 end"},
      {"a start in this very second",
       "2026-12-16 10:00:00",
       {{"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 10:00:00 start"},
      {"a start earlier in this minute",
       "2026-12-16 10:00:05",
       {{"2026-12-16 10:00", "2026-12-16 11:00"}},
       "2026-12-16 11:00:00 end"},
  };
  for (const BoundaryCase& c : cases) {
    // A new device per row, so that appointments of earlier rows do not count in later ones.
    test::TestDevice device;
    Freeze(c.now);
    for (const Appt& appt : c.appointments) {
      Add(appt);
    }
    EXPECT_EQ(Boundary(), c.expected) << c.what;
  }
}

// Given a time within the minute of a start or an end, the due-check form
// should take it as now, the scheduling form as already past.
TEST(FindCalendarBoundaryTest, DueCheckComparesToTheMinute) {
  test::TestDevice device;
  Add({"2026-12-16 10:00", "2026-12-16 11:00"});
  Add({"2026-12-16 11:00", "2026-12-16 12:00"});
  Freeze("2026-12-16 10:00:05");
  // To the minute, 10:00:05 equals the 10:00 start; compared exactly, that start has passed and
  // 11:00 is next.
  EXPECT_EQ(Boundary(StartsOnly::No, BoundaryForm::DueCheck), "2026-12-16 10:00:00 start");
  EXPECT_EQ(Boundary(StartsOnly::No, BoundaryForm::Scheduling), "2026-12-16 11:00:00 end");
  Freeze("2026-12-16 11:00:05");
  // One appointment ends and the next starts in this minute. The end is reported first; leaving
  // ends out brings up the start. Compared exactly, that start is five seconds gone and no later
  // one exists, hence "none".
  EXPECT_EQ(Boundary(StartsOnly::No, BoundaryForm::DueCheck), "2026-12-16 11:00:00 end");
  EXPECT_EQ(Boundary(StartsOnly::Yes, BoundaryForm::DueCheck), "2026-12-16 11:00:00 start");
  EXPECT_EQ(Boundary(StartsOnly::Yes, BoundaryForm::Scheduling), "none");
}

// Given a daily series, its occurrences should give the boundaries of
// today and of the days after.
TEST(FindCalendarBoundaryTest, RecurringAppointments) {
  test::TestDevice device;
  // Each occurrence runs from 09:00 to 09:30. At 09:10 on the 16th that day's occurrence is still
  // running; at 10:00 the next boundary is the start on the 17th.
  Add({"2026-12-01 09:00", "2026-12-01 09:30"}, Repeat::Daily, "2026-12-31 00:00");
  Freeze("2026-12-16 09:10:00");
  EXPECT_EQ(Boundary(), "2026-12-16 09:30:00 end");
  Freeze("2026-12-16 10:00:00");
  EXPECT_EQ(Boundary(), "2026-12-17 09:00:00 start");
  // The series has run out: an occurrence on the 31st would have ended at 09:30, and none follows
  // it.
  Freeze("2026-12-31 10:00:00");
  EXPECT_EQ(Boundary(), "none");
}

// Given a large calendar, only the first 31 items from today on should be
// read: a start behind 31 finished appointments is not seen.
TEST(FindCalendarBoundaryTest, ReadsAtMost31Items) {
  test::TestDevice device;
  Freeze("2026-12-16 12:00:00");
  // Thousands of all-day items from tomorrow on, which the scan skips.
  Add({"2026-12-17 00:00", "2026-12-18 00:00", 2, u"", true}, Repeat::Daily, "2036-12-31 00:00");
  std::vector<int64_t> finished;
  // Starts run from 08:00 to 08:30 and all end at 09:00, three hours before the frozen clock, so
  // these 31 items use up the scan without giving a boundary.
  for (int minute = 0; minute < 31; ++minute) {
    std::string start =
        "2026-12-16 08:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    finished.push_back(Add({start, "2026-12-16 09:00"}));
  }
  Add({"2026-12-16 13:00", "2026-12-16 14:00"});
  EXPECT_EQ(Boundary(), "none");
  // The 13:00 start was item 32; with one finished item gone it becomes item 31, the last one
  // read. The test stops here if the deletion fails, as the next expectation depends on it.
  ASSERT_TRUE(test::TestDevice::DeleteAppointment(finished.back()));
  EXPECT_EQ(Boundary(), "2026-12-16 13:00:00 start");
}

// Given a device whose calendar store cannot be opened, there should be no
// boundary and no calendar switch.
TEST(FindCalendarBoundaryTest, StoreFailureGivesNoBoundary) {
  test::TestDevice device("nocalendar");
  CreateDataFiles();
  // With a working store the 10:00 start would be due at this time, so "none" below comes from the
  // failure to open.
  Freeze("2026-12-16 10:00:05");
  Add({"2026-12-16 10:00", "2026-12-16 11:00"});
  SetRules(3, u"1:-1:/");
  EXPECT_EQ(Boundary(StartsOnly::No, BoundaryForm::DueCheck), "none");
  EXPECT_EQ(Boundary(), "none");
  CalendarConnection connection;
  // The same connection is passed on after its failed Open, and both calls below have to cope: the
  // default mode stays 3 and the category list still holds its "" entry.
  EXPECT_FALSE(connection.Open());
  CheckCalendarSwitch(connection);
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"3");
  EXPECT_EQ(ListCalendarCategories(connection), std::vector<std::u16string>{u""});
}

}  // namespace
}  // namespace kiv
