/*
 * Checks the rules of time switching on plain values, without reading a mode file. The tests
 * follow the way a stored line takes through the program: it is split into entries, their texts
 * are read as a time of day, an entry is compared with the current minute, the next entry time is
 * chosen, a calendar boundary may replace it, and the result is turned into a wake-up that lies
 * ahead. Most tests are tables that name the failing case through SCOPED_TRACE.
 */
#include "KivTools/switching/time_switch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KivTools/switching/switching_test_util.h"
#include "platform/clock.h"

namespace kiv {
namespace {

using platform::SystemTime;
using Entries = std::vector<SwitchTimeEntry>;

// ParseSwitchTimes takes the whole line with key and brackets, not the bare value; without the
// closing bracket it finds no entries.
std::u16string Line(std::u16string_view value) {
  return u"<Switch Time : " + std::u16string(value) + u">";
}

// The default second is 5, the second of a wake-up, so expected times can be given to the minute.
SystemTime At(int year, int month, int day, int hour, int minute, int second = 5,
              int milliseconds = 0) {
  return test::MakeLocalTime(year, month, day, hour, minute, second, milliseconds);
}

// Makes a failed comparison readable. The weekday is not part of the text and needs its own check
// where it matters.
std::string Text(const SystemTime& time) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", time.year, time.month,
                time.day, time.hour, time.minute, time.second, time.milliseconds);
  return text;
}

struct ParseCase {
  const char* name;
  std::u16string text;
  Entries expected;
};

TEST(ParseSwitchTimes, GivenStoredValuesWeShouldSplitThemAsTheSettingsEditorWroteThem) {
  // A slash ends an entry, so text after the last one is dropped. Days keep at most seven
  // characters, hour and minute two. In "1:805/2:9:10/" the hour runs to the next colon, past the
  // slash, and 805/2 is cut to 80; the minute then runs to the last slash, and 9:10 is cut to 9:
  // with its colon.
  const std::vector<ParseCase> cases = {
      {"two entries",
       Line(u"135:08:30/67:10:00/"),
       {{u"135", u"08", u"30"}, {u"67", u"10", u"00"}}},
      {"one-digit hour and minute", Line(u"1:8:5/"), {{u"1", u"8", u"5"}}},
      {"one-digit hour", Line(u"1:8:05/"), {{u"1", u"8", u"05"}}},
      {"empty days", Line(u":07:00/"), {{u"", u"07", u"00"}}},
      {"text after the last slash", Line(u"1:8:05/2:9"), {{u"1", u"8", u"05"}}},
      {"empty value", Line(u""), {}},
      {"no slash", Line(u"1:8:05"), {}},
      {"no colon at all", u"Switch Time", {}},
      {"no closing bracket", u"<Switch Time : 1:8:05/", {}},
      {"fields cut to their width", Line(u"123456789:123:4567/"), {{u"1234567", u"12", u"45"}}},
      // Separators are searched past the piece: one entry out of two pieces.
      {"days without colon", Line(u"135/67:10:00/"), {{u"135/67", u"10", u"00"}}},
      {"hour without colon", Line(u"1:805/2:9:10/"), {{u"1", u"80", u"9:"}}},
      {"nothing but slashes", Line(u"//"), {{u"", u"", u""}, {u"", u"", u""}}},
      {"huge numbers", Line(u"1:99999999999:99999999999/"), {{u"1", u"99", u"99"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseSwitchTimes(c.text), c.expected);
  }
}

TEST(ParseSwitchTimes, GivenMoreThanSevenEntriesWeShouldKeepTheFirstSeven) {
  std::u16string value;
  for (int i = 0; i < 12; ++i) {
    // Each entry gets its own letter as hour, a to l, so the test can tell which ones were kept:
    // the seventh is g.
    value += u"1:" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u":00/";
  }
  Entries entries = ParseSwitchTimes(Line(value));
  // Stops the test on a wrong size, because back() on an empty vector is undefined.
  ASSERT_EQ(entries.size(), kMaxSwitchTimeEntries);
  EXPECT_EQ(entries.back().hour, u"g");
}

TEST(ParseSwitchTimes, GivenAMegabyteOfGarbageWeShouldStillStopAtSevenEntries) {
  // Slashes alone yield entries with empty fields, which still count towards the limit of seven.
  // The value of colons further down has no slash to end an entry and so yields none.
  std::u16string value(1 << 20, u'/');
  value.insert(value.size() / 2, u":::");
  EXPECT_EQ(ParseSwitchTimes(Line(value)).size(), kMaxSwitchTimeEntries);
  EXPECT_TRUE(ParseSwitchTimes(Line(std::u16string(1 << 20, u':'))).empty());
}

// Text without digits reads as 0, leading digits as their number; only a
// time that cannot exist is refused.
TEST(EntryTimeOfDay, GivenHourAndMinuteTextsWeShouldReadThemAndRefuseOnlyImpossibleTimes) {
  struct Case {
    std::u16string hour;
    std::u16string minute;
    std::optional<TimeOfDay> expected;
  };
  // Leading blanks and a sign are accepted: " 8" is 8 and "+5" is 5. "-1" is refused because the
  // number is below zero, while "-0" is simply 0. The upper limits are 23 and 59.
  const std::vector<Case> cases = {
      {u"08", u"30", TimeOfDay{8, 30}}, {u"8", u"5", TimeOfDay{8, 5}},
      {u"0", u"00", TimeOfDay{0, 0}},   {u"23", u"59", TimeOfDay{23, 59}},
      {u"24", u"00", std::nullopt},     {u"25", u"10", std::nullopt},
      {u"12", u"60", std::nullopt},     {u"12", u"99", std::nullopt},
      {u"", u"10", TimeOfDay{0, 10}},   {u"10", u"", TimeOfDay{10, 0}},
      {u"ab", u"10", TimeOfDay{0, 10}}, {u"1x", u"10", TimeOfDay{1, 10}},
      {u"-1", u"10", std::nullopt},     {u" 8", u"10", TimeOfDay{8, 10}},
      {u"10", u"+5", TimeOfDay{10, 5}}, {u"/", u"-0", TimeOfDay{0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.hour.begin(), c.hour.end()) + ":" +
                                        std::string(c.minute.begin(), c.minute.end())));
    // The days play no part in reading the time, so one fixed value serves all cases.
    EXPECT_EQ(EntryTimeOfDay({u"1234567", c.hour, c.minute}), c.expected);
  }
}

TEST(IsEntryDue, GivenWeekdayDigitsWeShouldMatchTodayAtTheEntryMinuteOnly) {
  const SystemTime sunday = At(2026, 12, 13, 9, 30, 5);
  const SystemTime monday = At(2026, 12, 14, 9, 30, 5);
  // The cases below rest on these two weekdays, so a wrong date conversion should stop the test
  // here.
  ASSERT_EQ(sunday.dayOfWeek, 0);
  ASSERT_EQ(monday.dayOfWeek, 1);
  struct Case {
    SwitchTimeEntry entry;
    bool onSunday;
    bool onMonday;
  };
  // Each character of the days is judged on its own. Both 7 and 0 stand for Sunday, and 8 and 9
  // for no day. A character that is no digit reads as 0, so "89x" and "/" match Sunday, and "1/7"
  // matches both days. Empty days match nothing.
  const std::vector<Case> cases = {
      {{u"7", u"09", u"30"}, true, false},   {{u"0", u"9", u"30"}, true, false},
      {{u"1", u"09", u"30"}, false, true},   {{u"1234567", u"09", u"30"}, true, true},
      {{u"", u"09", u"30"}, false, false},   {{u"89", u"09", u"30"}, false, false},
      {{u"89x", u"09", u"30"}, true, false}, {{u"/", u"09", u"30"}, true, false},
      {{u"1", u"09", u"31"}, false, false},  {{u"1", u"10", u"30"}, false, false},
      {{u"17", u"33", u"30"}, false, false}, {{u"17", u"9", u"30x"}, true, true},
      {{u"1/7", u"09", u"30"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry.days.begin(), c.entry.days.end()));
    EXPECT_EQ(IsEntryDue(c.entry, sunday), c.onSunday);
    EXPECT_EQ(IsEntryDue(c.entry, monday), c.onMonday);
  }
}

TEST(NextEntryTime, GivenEntriesWeShouldPickTheNextMinuteTodayOrTheEarliestTomorrow) {
  // The odd seconds and milliseconds would show up in a result that copied them from now; the
  // expected times have second 5 and no milliseconds.
  const SystemTime now = At(2026, 12, 16, 9, 30, 42, 250);
  struct Case {
    const char* name;
    SystemTime now;
    Entries entries;
    SystemTime expected;
  };
  // In "later today" 09:45 wins over 10:00 although it comes second in the list. Tomorrow is
  // considered only when no entry is left today: "xx:10" reads as 00:10 and the empty entry as
  // 00:00, both past at 09:30, so the earlier one gives midnight of the 17th. The date cases check
  // the step to the next day, such as 28 February to 1 March in 2026 but to the 29th in 2028.
  const std::vector<Case> cases = {
      {"later today", now, {{u"1", u"10", u"00"}, {u"", u"09", u"45"}}, At(2026, 12, 16, 9, 45)},
      {"weekdays not looked at", now, {{u"", u"23", u"59"}}, At(2026, 12, 16, 23, 59)},
      {"this minute is skipped",
       now,
       {{u"1", u"09", u"30"}, {u"1", u"09", u"31"}},
       At(2026, 12, 16, 9, 31)},
      {"only this minute: tomorrow", now, {{u"1", u"09", u"30"}}, At(2026, 12, 17, 9, 30)},
      {"earliest tomorrow",
       now,
       {{u"1", u"08", u"00"}, {u"1", u"07", u"15"}},
       At(2026, 12, 17, 7, 15)},
      {"no entries: same minute tomorrow", now, {}, At(2026, 12, 17, 9, 30)},
      {"impossible entries never count",
       now,
       {{u"1", u"25", u"00"}, {u"1", u"10", u"99"}, {u"1", u"-1", u"10"}},
       At(2026, 12, 17, 9, 30)},
      {"text without digits reads as 0",
       now,
       {{u"1", u"xx", u"10"}, {u"1", u"", u""}},
       At(2026, 12, 17, 0, 0)},
      {"an empty minute is minute 0", now, {{u"4", u"10", u""}}, At(2026, 12, 16, 10, 0)},
      {"end of year", At(2026, 12, 31, 22, 0, 5), {{u"1", u"06", u"00"}}, At(2027, 1, 1, 6, 0)},
      {"end of February", At(2026, 2, 28, 22, 0, 5), {}, At(2026, 3, 1, 22, 0)},
      {"leap day", At(2028, 2, 28, 22, 0, 5), {{u"", u"1", u"2"}}, At(2028, 2, 29, 1, 2)},
      {"end of a 30-day month", At(2026, 4, 30, 23, 59, 59), {}, At(2026, 5, 1, 23, 59)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemTime next = NextEntryTime(c.now, c.entries);
    EXPECT_EQ(Text(next), Text(c.expected));
    // The day may have moved on, so the weekday has to move with it.
    EXPECT_EQ(next.dayOfWeek, c.expected.dayOfWeek);
  }
}

TEST(EarlierOfBoundary, GivenACalendarBoundaryWeShouldTakeItOnlyWhenItIsRealAndEarlier) {
  const SystemTime now = At(2026, 12, 16, 9, 30, 42);
  const SystemTime byEntries = At(2026, 12, 16, 18, 0);
  SystemTime notADate = At(2026, 12, 16, 12, 0);
  // Changed after the time was built, so the impossible month does not pass through the date
  // conversion in MakeLocalTime.
  notADate.month = 13;
  struct Case {
    const char* name;
    std::optional<SystemTime> boundary;
    SystemTime expected;
  };
  // A boundary equal to now still counts, and one that is taken keeps its own seconds. The entry
  // time is 18:00:05, so a boundary at 18:00:30 comes too late.
  const std::vector<Case> cases = {
      {"none", std::nullopt, byEntries},
      {"earlier", At(2026, 12, 16, 12, 0, 0), At(2026, 12, 16, 12, 0, 0)},
      {"now", now, now},
      {"later", At(2026, 12, 16, 18, 0, 30), byEntries},
      {"in the past", At(2026, 12, 16, 9, 0, 0), byEntries},
      {"not a date", notADate, byEntries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(EarlierOfBoundary(byEntries, c.boundary, now)), Text(c.expected));
  }
}

TEST(WakeUpAfter, GivenAWantedTimeWeShouldNeverWakeInThePastOrInTheSecondOfTheRequest) {
  struct Case {
    const char* name;
    SystemTime wanted;
    SystemTime now;
    SystemTime expected;
  };
  // The wanted minute is kept but its second becomes 5, so 10:00:30 gives 10:00:05. If that is not
  // later than now, the minute after now is used: wanting 09:30:40 gives 09:30:05 when asked at
  // 09:30:02, but 09:31:05 when asked at 09:30:05. For a time long past the count starts from now,
  // so 08:00 asked at 09:30:42 also gives 09:31:05.
  const std::vector<Case> cases = {
      {"later minute", At(2026, 12, 16, 10, 0, 30), At(2026, 12, 16, 9, 30, 42),
       At(2026, 12, 16, 10, 0, 5)},
      {"this minute before second 5", At(2026, 12, 16, 9, 30, 40), At(2026, 12, 16, 9, 30, 2),
       At(2026, 12, 16, 9, 30, 5)},
      {"a boundary later in the minute of a wake-up", At(2026, 12, 16, 9, 30, 40),
       At(2026, 12, 16, 9, 30, 5), At(2026, 12, 16, 9, 31, 5)},
      {"the same second, milliseconds later", At(2026, 12, 16, 9, 30, 5),
       At(2026, 12, 16, 9, 30, 5, 999), At(2026, 12, 16, 9, 31, 5)},
      {"in the past", At(2026, 12, 16, 8, 0, 5), At(2026, 12, 16, 9, 30, 42),
       At(2026, 12, 16, 9, 31, 5)},
      {"past at midnight of the year's end", At(2026, 12, 31, 23, 59, 5),
       At(2026, 12, 31, 23, 59, 30), At(2027, 1, 1, 0, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(WakeUpAfter(c.wanted, c.now)), Text(c.expected));
  }
}

}  // namespace
}  // namespace kiv
