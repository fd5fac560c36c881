/*
 * Checks ExpandCalendar by building small iCalendar texts, expanding them over a window of local
 * time and comparing the appointments and counters that come back. Calendar and Event wrap a
 * case's property lines in the components around them, At turns readable text into window bounds,
 * and Minutes and Starts turn results back into text, so expected values read as "YYYY-MM-DD
 * HH:MM". Local time comes from the process's TZ variable, so the tests that compare times hold a
 * ScopedTimeZone while they expand. The last test goes by the message of the CalendarError
 * instead.
 */
#include "emulator/import/ical_expand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"

namespace emulator {
namespace {

using platform::FileTime;
using platform::emulated::Appointment;

// The device's local time is the host's: each test names its zone.
class ScopedTimeZone {
 public:
  // The old value is copied into a string before setenv runs, because the pointer getenv returns
  // may no longer be valid once the environment changes.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      m_old = old;
    }
    setenv("TZ", zone, 1);
    // The C library keeps the zone it read last; tzset makes it read TZ again.
    tzset();
  }
  // Puts back what the constructor found, including the state of having no TZ at all. TZ belongs
  // to the whole process, so two of these objects must nest and must not be used from different
  // threads at once.
  ~ScopedTimeZone() {
    if (m_old) {
      setenv("TZ", m_old->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set, which is different from TZ set to an empty string: the first is
  // undone with unsetenv, the second with setenv.
  std::optional<std::string> m_old;
};

// The parse result is dereferenced unchecked, so `text` must be a well-formed device time such as
// "2026-12-01 00:00". No zone enters into it: the FileTime holds the wall-clock time as written.
FileTime At(const std::string& text) {
  return platform::SystemTimeToFileTime(*platform::emulated::ParseDeviceTime(text));
}

// Keeps the first 16 characters, the length of "2026-12-07 10:00", so seconds and anything smaller
// play no part in a comparison.
std::string Minutes(FileTime time) {
  return platform::emulated::FormatDeviceTime(time).substr(0, 16);
}

// The zones go before the events, and both must bring their own line ends, since nothing is put
// between the pieces.
std::string Calendar(const std::string& events, const std::string& zones = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kivanta//Test//EN\r\n" + zones + events +
         "END:VCALENDAR\r\n";
}

// Each property in `lines` must end in CRLF, or END:VEVENT would run into the last one. Events
// with the same uid belong to one series, which is how an override finds the series it changes;
// tests with unrelated events pass different uids.
std::string Event(const std::string& lines, const std::string& uid = "test-1") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:Meeting\r\n" + lines + "END:VEVENT\r\n";
}

// Keeps the order of the expansion, so comparing with an expected list checks the sorting as well
// as the dates.
std::vector<std::string> Starts(const CalendarExpansion& expansion) {
  std::vector<std::string> starts;
  for (const Appointment& a : expansion.appointments) {
    starts.push_back(Minutes(a.start));
  }
  return starts;
}

// Every step-th day from `first` while before `last` (both "YYYY-MM-DD"),
// at 09:00.
std::vector<std::string> Days(const std::string& first, const std::string& last, int step = 1) {
  std::vector<std::string> days;
  // One day in FileTime units of 100 nanoseconds: 86,400 seconds times 10,000,000.
  constexpr FileTime kDay = 864'000'000'000;
  // `last` itself is left out: Days("1997-09-02", "1997-09-12") gives ten dates, the 2nd to the
  // 11th. The sum is done on wall-clock values, so adding 24 hours stays at 09:00 even across a
  // change to winter time.
  for (FileTime t = At(first + " 09:00"); t < At(last + " 09:00"); t += step * kDay) {
    days.push_back(Minutes(t));
  }
  return days;
}

// For series too irregular for Days; the dates must be listed in the order the expansion returns
// them.
std::vector<std::string> At9(std::initializer_list<const char*> dates) {
  std::vector<std::string> out;
  for (const char* date : dates) {
    out.push_back(std::string(date) + " 09:00");
  }
  return out;
}

// One rule with the starts it must give. `lines` has no CRLF at its end, because the test adds it;
// several properties in it are separated by CRLF. `windowEnd` is a date whose midnight closes the
// window, which is what cuts off a rule without COUNT or UNTIL.
struct RecurrenceCase {
  const char* given;
  std::string dtstart;  // local New York time
  std::string lines;    // RRULE, EXDATE
  std::string windowEnd;
  std::vector<std::string> expected;
};

// The recurrence examples of the iCalendar standard, in New York time.
std::vector<RecurrenceCase> StandardExamples() {
  // Three whole Januaries, 93 dates. The rules that use them end at UNTIL=20000131T140000Z, which
  // is 09:00 in New York on January 31, 2000, so that last day belongs to the series: UNTIL is
  // inclusive.
  std::vector<std::string> januaries = Days("1998-01-01", "1998-02-01");
  for (const char* year : {"1999", "2000"}) {
    std::vector<std::string> more =
        Days(std::string(year) + "-01-01", std::string(year) + "-02-01");
    januaries.insert(januaries.end(), more.begin(), more.end());
  }
  // UNTIL=19971224T000000Z is 19:00 on December 23 in New York, so the last 09:00 start is on the
  // 23rd, as Days with an open end at the 24th gives. The WKST pair starts on Tuesday, August 5,
  // 1997. With weeks from Monday, August 5 and 10 share a week and the next one used holds the
  // 19th and 24th. With weeks from Sunday, the first week's Sunday is August 3, before the start,
  // so the 5th stands alone and the 17th and 19th follow.
  return {
      {"daily for 10 occurrences", "19970902T090000", "RRULE:FREQ=DAILY;COUNT=10", "1998-01-01",
       Days("1997-09-02", "1997-09-12")},
      {"daily until December 24, 1997", "19970902T090000",
       "RRULE:FREQ=DAILY;UNTIL=19971224T000000Z", "1998-06-01", Days("1997-09-02", "1997-12-24")},
      {"every other day, forever", "19970902T090000", "RRULE:FREQ=DAILY;INTERVAL=2", "1997-12-01",
       Days("1997-09-02", "1997-12-01", 2)},
      {"every 10 days, 5 occurrences", "19970902T090000", "RRULE:FREQ=DAILY;INTERVAL=10;COUNT=5",
       "1998-01-01", At9({"1997-09-02", "1997-09-12", "1997-09-22", "1997-10-02", "1997-10-12"})},
      {"every day in January, for 3 years", "19980101T090000",
       "RRULE:FREQ=YEARLY;UNTIL=20000131T140000Z;BYMONTH=1;BYDAY=SU,MO,TU,WE,TH,FR,SA",
       "2001-01-01", januaries},
      {"the same, as a daily rule", "19980101T090000",
       "RRULE:FREQ=DAILY;UNTIL=20000131T140000Z;BYMONTH=1", "2001-01-01", januaries},
      {"weekly for 10 occurrences, across the change to winter time", "19970902T090000",
       "RRULE:FREQ=WEEKLY;COUNT=10", "1998-01-01",
       At9({"1997-09-02", "1997-09-09", "1997-09-16", "1997-09-23", "1997-09-30", "1997-10-07",
            "1997-10-14", "1997-10-21", "1997-10-28", "1997-11-04"})},
      {"weekly until December 24, 1997", "19970902T090000",
       "RRULE:FREQ=WEEKLY;UNTIL=19971224T000000Z", "1998-06-01",
       Days("1997-09-02", "1997-12-24", 7)},
      {"every other week, forever", "19970902T090000", "RRULE:FREQ=WEEKLY;INTERVAL=2;WKST=SU",
       "1998-02-01",
       At9({"1997-09-02", "1997-09-16", "1997-09-30", "1997-10-14", "1997-10-28", "1997-11-11",
            "1997-11-25", "1997-12-09", "1997-12-23", "1998-01-06", "1998-01-20"})},
      {"weekly on Tuesday and Thursday for five weeks", "19970902T090000",
       "RRULE:FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH", "1998-01-01",
       At9({"1997-09-02", "1997-09-04", "1997-09-09", "1997-09-11", "1997-09-16", "1997-09-18",
            "1997-09-23", "1997-09-25", "1997-09-30", "1997-10-02"})},
      {"every other week on Monday, Wednesday and Friday until December 24", "19970901T090000",
       "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR", "1998-01-01",
       At9({"1997-09-01", "1997-09-03", "1997-09-05", "1997-09-15", "1997-09-17",
            "1997-09-19", "1997-09-29", "1997-10-01", "1997-10-03", "1997-10-13",
            "1997-10-15", "1997-10-17", "1997-10-27", "1997-10-29", "1997-10-31",
            "1997-11-10", "1997-11-12", "1997-11-14", "1997-11-24", "1997-11-26",
            "1997-11-28", "1997-12-08", "1997-12-10", "1997-12-12", "1997-12-22"})},
      {"monthly on the first Friday for 10 occurrences", "19970905T090000",
       "RRULE:FREQ=MONTHLY;COUNT=10;BYDAY=1FR", "1999-01-01",
       At9({"1997-09-05", "1997-10-03", "1997-11-07", "1997-12-05", "1998-01-02", "1998-02-06",
            "1998-03-06", "1998-04-03", "1998-05-01", "1998-06-05"})},
      {"every other month on the first and last Sunday", "19970907T090000",
       "RRULE:FREQ=MONTHLY;INTERVAL=2;COUNT=10;BYDAY=1SU,-1SU", "1999-01-01",
       At9({"1997-09-07", "1997-09-28", "1997-11-02", "1997-11-30", "1998-01-04", "1998-01-25",
            "1998-03-01", "1998-03-29", "1998-05-03", "1998-05-31"})},
      {"monthly on the second-to-last Monday for 6 months", "19970922T090000",
       "RRULE:FREQ=MONTHLY;COUNT=6;BYDAY=-2MO", "1999-01-01",
       At9({"1997-09-22", "1997-10-20", "1997-11-17", "1997-12-22", "1998-01-19", "1998-02-16"})},
      {"monthly on the third-to-last day, forever", "19970928T090000",
       "RRULE:FREQ=MONTHLY;BYMONTHDAY=-3", "1998-03-01",
       At9({"1997-09-28", "1997-10-29", "1997-11-28", "1997-12-29", "1998-01-29", "1998-02-26"})},
      {"monthly on the first and last day for 10 occurrences", "19970930T090000",
       "RRULE:FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1", "1999-01-01",
       At9({"1997-09-30", "1997-10-01", "1997-10-31", "1997-11-01", "1997-11-30", "1997-12-01",
            "1997-12-31", "1998-01-01", "1998-01-31", "1998-02-01"})},
      {"every 18 months on the 10th to 15th", "19970910T090000",
       "RRULE:FREQ=MONTHLY;INTERVAL=18;COUNT=10;BYMONTHDAY=10,11,12,13,14,15", "2000-01-01",
       At9({"1997-09-10", "1997-09-11", "1997-09-12", "1997-09-13", "1997-09-14", "1997-09-15",
            "1999-03-10", "1999-03-11", "1999-03-12", "1999-03-13"})},
      {"yearly in June and July for 10 occurrences", "19970610T090000",
       "RRULE:FREQ=YEARLY;COUNT=10;BYMONTH=6,7", "2003-01-01",
       At9({"1997-06-10", "1997-07-10", "1998-06-10", "1998-07-10", "1999-06-10", "1999-07-10",
            "2000-06-10", "2000-07-10", "2001-06-10", "2001-07-10"})},
      {"every third year on the 1st, 100th and 200th day", "19970101T090000",
       "RRULE:FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200", "2007-01-01",
       At9({"1997-01-01", "1997-04-10", "1997-07-19", "2000-01-01", "2000-04-09", "2000-07-18",
            "2003-01-01", "2003-04-10", "2003-07-19", "2006-01-01"})},
      {"every 20th Monday of the year", "19970519T090000", "RRULE:FREQ=YEARLY;BYDAY=20MO",
       "2000-01-01", At9({"1997-05-19", "1998-05-18", "1999-05-17"})},
      {"Monday of week number 20", "19970512T090000", "RRULE:FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO",
       "2000-01-01", At9({"1997-05-12", "1998-05-11", "1999-05-17"})},
      {"every Thursday in March", "19970313T090000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=TH",
       "1999-12-31",
       At9({"1997-03-13", "1997-03-20", "1997-03-27", "1998-03-05", "1998-03-12", "1998-03-19",
            "1998-03-26", "1999-03-04", "1999-03-11", "1999-03-18", "1999-03-25"})},
      {"every Friday the 13th, the start excluded", "19970902T090000",
       "EXDATE;TZID=America/New_York:19970902T090000\r\n"
       "RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13",
       "2001-01-01", At9({"1998-02-13", "1998-03-13", "1998-11-13", "1999-08-13", "2000-10-13"})},
      {"the first Saturday after the first Sunday", "19970913T090000",
       "RRULE:FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13", "1998-07-01",
       At9({"1997-09-13", "1997-10-11", "1997-11-08", "1997-12-13", "1998-01-10", "1998-02-07",
            "1998-03-07", "1998-04-11", "1998-05-09", "1998-06-13"})},
      {"election day every 4 years", "19961105T090000",
       "RRULE:FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8", "2005-01-01",
       At9({"1996-11-05", "2000-11-07", "2004-11-02"})},
      {"the third Tuesday, Wednesday or Thursday, 3 months", "19970904T090000",
       "RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3", "1998-01-01",
       At9({"1997-09-04", "1997-10-07", "1997-11-06"})},
      {"the second-to-last weekday of the month", "19970929T090000",
       "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2", "1998-04-01",
       At9({"1997-09-29", "1997-10-30", "1997-11-27", "1997-12-30", "1998-01-29", "1998-02-26",
            "1998-03-30"})},
      {"every 90 minutes for 4 occurrences",
       "19970902T090000",
       "RRULE:FREQ=MINUTELY;INTERVAL=90;COUNT=4",
       "1998-01-01",
       {"1997-09-02 09:00", "1997-09-02 10:30", "1997-09-02 12:00", "1997-09-02 13:30"}},
      {"week start Monday changes the pairs", "19970805T090000",
       "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO", "1998-01-01",
       At9({"1997-08-05", "1997-08-10", "1997-08-19", "1997-08-24"})},
      {"week start Sunday changes the pairs", "19970805T090000",
       "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU", "1998-01-01",
       At9({"1997-08-05", "1997-08-17", "1997-08-19", "1997-08-31"})},
      {"a day that does not exist is left out", "20070115T090000",
       "RRULE:FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5", "2008-01-01",
       At9({"2007-01-15", "2007-01-30", "2007-02-15", "2007-03-15", "2007-03-30"})},
  };
}

TEST(ExpandCalendar, RecurrenceRulesGiveTheStandardsOwnDates) {
  // The device is in the zone of the events, so the expected times equal the wall-clock times in
  // DTSTART, in summer and winter.
  ScopedTimeZone zone("America/New_York");
  for (const RecurrenceCase& c : StandardExamples()) {
    // Adds the case's name to each failure inside the loop, which would otherwise not tell which
    // rule went wrong.
    SCOPED_TRACE(c.given);
    std::string text = Calendar(Event("DTSTART;TZID=America/New_York:" + c.dtstart +
                                      "\r\nDURATION:PT1H\r\n" + c.lines + "\r\n"));
    // 1990 is before every DTSTART in the table, so this window shows each series from its first
    // occurrence.
    CalendarExpansion all =
        ExpandCalendar(text, {At("1990-01-01 00:00"), At(c.windowEnd + " 00:00")});
    EXPECT_EQ(Starts(all), c.expected);
    // Counts the VEVENT once, however many occurrences it gives.
    EXPECT_EQ(all.events, 1);
    // A window that begins inside the series gives its tail: libical is
    // started near the window rather than at DTSTART.
    const std::string& middle = c.expected[c.expected.size() / 2];
    // The window opens exactly at the middle occurrence, which must be included. COUNT still
    // counts from DTSTART: the daily rule for ten has its middle at September 7 and must give the
    // five dates up to the 11th, not ten more. With events of one hour and starts at least 90
    // minutes apart, the occurrence before the middle has already ended and cannot reach into the
    // window.
    CalendarExpansion tail = ExpandCalendar(text, {At(middle), At(c.windowEnd + " 00:00")});
    EXPECT_EQ(Starts(tail), std::vector<std::string>(c.expected.begin() + c.expected.size() / 2,
                                                     c.expected.end()));
  }
}

// One event seen from a device in `deviceZone`. Unlike in RecurrenceCase, `lines` ends in its own
// CRLF, and `expected` is in the device's time, not the event's.
struct ZoneCase {
  const char* given;
  const char* deviceZone;
  std::string zones;  // VTIMEZONE components of the file
  std::string lines;
  std::vector<std::string> expected;
};

// The name is no entry of the usual zone database, so the offsets have to come from this
// definition. Both changes fall at the same instant: 03:00 at +0200 and 02:00 at +0100 are each
// 01:00 UTC. Each rule makes one change a year, which is the most CheckTimeZoneRules accepts.
constexpr const char* kWindowsZone =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

TEST(ExpandCalendar, TimesAreConvertedToTheDevicesLocalTime) {
  // In the first case 09:00 in New York is 13:00 UTC on October 20 and 15:00 in Berlin. Berlin
  // goes to winter time on October 25, so the 27th gives 14:00; New York follows on November 1,
  // and November 3 is 15:00 again. In the second, UNTIL equals the third start, which still
  // counts. With the Windows zone, 10:00 is 08:00 UTC in July, at +0200, and 09:00 in December, at
  // +0100.
  const ZoneCase cases[] = {
      {"New York into Berlin, the week Europe is already on winter time",
       "Europe/Berlin",
       "",
       "DTSTART;TZID=America/New_York:20261020T090000\r\nDTEND;TZID=America/New_York:"
       "20261020T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n",
       {"2026-10-20 15:00", "2026-10-27 14:00", "2026-11-03 15:00"}},
      {"UTC times and UNTIL in UTC",
       "Europe/Berlin",
       "",
       "DTSTART:20261020T130000Z\r\nDTEND:20261020T140000Z\r\n"
       "RRULE:FREQ=DAILY;UNTIL=20261022T130000Z\r\n",
       {"2026-10-20 15:00", "2026-10-21 15:00", "2026-10-22 15:00"}},
      {"the file's own VTIMEZONE under a Windows name",
       "UTC",
       kWindowsZone,
       "DTSTART;TZID=W. Europe Standard Time:20260701T100000\r\n"
       "RDATE;TZID=W. Europe Standard Time:20261201T100000\r\nDURATION:PT30M\r\n",
       {"2026-07-01 08:00", "2026-12-01 09:00"}},
      {"a TZID that nothing defines is local time",
       "Europe/Berlin",
       "",
       "DTSTART;TZID=Mars/Olympus Mons:20261020T090000\r\nDURATION:PT1H\r\n",
       {"2026-10-20 09:00"}},
      {"a floating time is local time",
       "Asia/Tokyo",
       "",
       "DTSTART:20261020T090000\r\n",
       {"2026-10-20 09:00"}},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.given);
    // Made inside the loop, so each case runs in its own zone and the former one is back before
    // the next case starts.
    ScopedTimeZone zone(c.deviceZone);
    CalendarExpansion result = ExpandCalendar(Calendar(Event(c.lines), c.zones),
                                              {At("2026-01-01 00:00"), At("2027-01-01 00:00")});
    EXPECT_EQ(Starts(result), c.expected);
  }
}

TEST(ExpandCalendar, ExceptionsExtraDatesAndMovedOccurrencesReplaceTheirSeries) {
  ScopedTimeZone zone("Europe/Berlin");
  // Five days from December 7 to 11, less the 8th by EXDATE, plus an extra date on the 20th at
  // 15:00. RDATE gives only a start, so that occurrence takes the hour's length of the series.
  std::string series = Event(
      "DTSTART;TZID=Europe/Berlin:20261207T100000\r\nDTEND;TZID=Europe/Berlin:20261207T110000\r\n"
      "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE;TZID=Europe/Berlin:20261208T100000\r\n"
      "RDATE;TZID=Europe/Berlin:20261220T150000\r\n");
  // RECURRENCE-ID names the start the occurrence had in the series, 10:00 on the 9th, not its new
  // start at 14:30. Together with the UID it tells which occurrence to replace; without a match
  // the 9th would show up twice.
  std::string moved =
      "BEGIN:VEVENT\r\nUID:test-1\r\nSUMMARY:Moved\r\n"
      "RECURRENCE-ID;TZID=Europe/Berlin:20261209T100000\r\n"
      "DTSTART;TZID=Europe/Berlin:20261209T143000\r\nDTEND;TZID=Europe/Berlin:20261209T150000\r\n"
      "END:VEVENT\r\n";
  // An override that takes its occurrence away: the 10th must vanish and not stay as a meeting at
  // its old time.
  std::string cancelled =
      "BEGIN:VEVENT\r\nUID:test-1\r\nSTATUS:CANCELLED\r\n"
      "RECURRENCE-ID;TZID=Europe/Berlin:20261210T100000\r\n"
      "DTSTART;TZID=Europe/Berlin:20261210T100000\r\nEND:VEVENT\r\n";
  CalendarExpansion result = ExpandCalendar(Calendar(series + moved + cancelled),
                                            {At("2026-12-01 00:00"), At("2027-01-01 00:00")});
  std::vector<std::string> lines;
  for (const Appointment& a : result.appointments) {
    // The end is cut from position 11, past "YYYY-MM-DD ", which leaves "HH:MM".
    lines.push_back(Minutes(a.start) + " " + Minutes(a.end).substr(11) + " " +
                    platform::WideToMultiByte(a.subject));
  }
  // The moved occurrence stands in its place by time among those of the series.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "2026-12-07 10:00 11:00 Meeting", "2026-12-09 14:30 15:00 Moved",
                       "2026-12-11 10:00 11:00 Meeting", "2026-12-20 15:00 16:00 Meeting"}));
  // Two dates are gone, the 8th by EXDATE and the 10th by the cancelled override, but only one is
  // counted here.
  EXPECT_EQ(result.cancelled, 1);
}

TEST(ExpandCalendar, AllDayEventsKeepTheirDays) {
  // A zone behind UTC shows a mix-up of dates and instants: midnight UTC on December 24 would be
  // 16:00 on the 23rd here.
  ScopedTimeZone zone("America/Los_Angeles");
  // The first event has no DTEND and lasts its one day. The second began in 1980 and repeats each
  // year; the window from December to December holds just its 2027 date. DTEND of an all-day event
  // is the day after the last one, so the 5th to the 6th is a single day.
  CalendarExpansion result =
      ExpandCalendar(Calendar(Event("DTSTART;VALUE=DATE:20261224\r\n", "eve") +
                              Event("DTSTART;VALUE=DATE:19800305\r\nDTEND;VALUE=DATE:19800306\r\n"
                                    "RRULE:FREQ=YEARLY\r\nSUMMARY:Birthday\r\n",
                                    "birthday")),
                     {At("2026-12-01 00:00"), At("2027-12-01 00:00")});
  // ASSERT rather than EXPECT, since the lines below index the vector and must not run when it is
  // shorter.
  ASSERT_EQ(result.appointments.size(), 2u);
  EXPECT_TRUE(result.appointments[0].allDay);
  EXPECT_EQ(Minutes(result.appointments[0].start), "2026-12-24 00:00");
  EXPECT_EQ(Minutes(result.appointments[0].end), "2026-12-25 00:00");
  EXPECT_EQ(Minutes(result.appointments[1].start), "2027-03-05 00:00");
  EXPECT_EQ(Minutes(result.appointments[1].end), "2027-03-06 00:00");
}

TEST(ExpandCalendar, BusyStatusAndCategoriesComeFromTheEvent) {
  struct Case {
    const char* given;
    const char* lines;
    int busy;
    std::u16string categories;
  };
  // The cases fix the numbers: 0 free, 1 tentative, 2 busy, 3 out of office, with 2 for an event
  // that says nothing. Outlook's property wins over TRANSP whichever comes first: OOF stands
  // before OPAQUE in one case, FREE after it in another. Categories keep the order in which they
  // first appear, drop repeats and are joined with ", ".
  const Case cases[] = {
      {"an opaque event", "", 2, u""},
      {"a transparent event", "TRANSP:TRANSPARENT\r\n", 0, u""},
      {"a tentative event", "STATUS:TENTATIVE\r\n", 1, u""},
      {"Outlook's out of office", "X-MICROSOFT-CDO-BUSYSTATUS:OOF\r\nTRANSP:OPAQUE\r\n", 3, u""},
      {"Outlook's free over opaque", "TRANSP:OPAQUE\r\nX-MICROSOFT-CDO-BUSYSTATUS:FREE\r\n", 0,
       u""},
      {"categories in two properties, one twice",
       "CATEGORIES:Work,Project X\r\nCATEGORIES:Work\r\nCATEGORIES:Personal\r\n", 2,
       u"Work, Project X, Personal"},
  };
  ScopedTimeZone zone("UTC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CalendarExpansion result =
        ExpandCalendar(Calendar(Event(std::string("DTSTART:20261216T100000\r\n") + c.lines)),
                       {At("2026-12-01 00:00"), At("2027-01-01 00:00")});
    // A failure here ends the whole test, so the later cases do not run; going on would index an
    // empty vector.
    ASSERT_EQ(result.appointments.size(), 1u);
    EXPECT_EQ(result.appointments[0].busyStatus, c.busy);
    EXPECT_EQ(result.appointments[0].categories, c.categories);
  }
}

// A floating end before a start in a zone: the difference of two unsigned
// times once made the event some 58 000 years long, and its end overflowed
// (the sanitizer build stops there).
TEST(ExpandCalendar, AnEndBeforeItsStartGivesNoLength) {
  ScopedTimeZone zone("UTC");
  // 14:30 in Berlin is 13:30 UTC. Nothing defines the zone "Nowhere", so its 10:00 counts as local
  // time, here UTC, and the end falls three and a half hours before the start.
  CalendarExpansion result =
      ExpandCalendar(Calendar(Event("DTSTART;TZID=Europe/Berlin:20261209T143000\r\n"
                                    "DTEND;TZID=Nowhere:20261209T100000\r\n")),
                     {At("2026-12-01 00:00"), At("2027-01-01 00:00")});
  ASSERT_EQ(result.appointments.size(), 1u);
  EXPECT_EQ(Minutes(result.appointments[0].start), "2026-12-09 13:30");
  // The end is raised to the start, giving a length of zero, and the event is kept rather than
  // dropped.
  EXPECT_EQ(Minutes(result.appointments[0].end), "2026-12-09 13:30");
}

TEST(ExpandCalendar, OpenEndedSeriesStayInsideTheWindow) {
  ScopedTimeZone zone("UTC");
  // Three events with separate uids: a daily one running since 2000, one every minute that would
  // fill the window with hundreds of thousands of entries, and a single one in 2010, long before
  // the window.
  std::string text =
      Calendar(Event("DTSTART:20000101T080000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n", "a") +
               Event("DTSTART:20261201T080000\r\nRRULE:FREQ=MINUTELY\r\n", "b") +
               Event("DTSTART:20101201T080000\r\n", "c"));
  CalendarExpansion result = ExpandCalendar(text, {At("2026-11-15 00:00"), At("2027-12-17 00:00")});
  // One for each day from November 15, 2026 to December 16, 2027: 365 to the same date a year
  // later, 31 more, and the first day itself. All of them are the daily event's, so the event with
  // too many occurrences adds none, not a first batch.
  EXPECT_EQ(result.appointments.size(), 397u);
  EXPECT_EQ(Minutes(result.appointments.front().start), "2026-11-15 08:00");
  EXPECT_EQ(Minutes(result.appointments.back().start), "2027-12-16 08:00");
  EXPECT_EQ(result.tooManyOccurrences, 1);
  EXPECT_EQ(result.outsideWindow, 1);
}

// A rule that cannot be expanded leaves its event's first occurrence, as
// calendar programs show it; an event without a start is skipped.
TEST(ExpandCalendar, EventsLibicalRefusesKeepTheirFirstOccurrenceAndAreCounted) {
  ScopedTimeZone zone("UTC");
  // The refused rules are a (unknown frequency), e (negative COUNT), f and g. No year has a
  // February 30, so CanEverMatch turns f down; it lets g through, as there are months with 31
  // days, so g has to be refused on other grounds. Neither c nor d has a readable start, and h
  // lies in the year 9999.
  std::string text = Calendar(
      Event("DTSTART:20261216T100000\r\nRRULE:FREQ=FORTNIGHTLY\r\n", "a") +
      Event("DTSTART:20261217T100000\r\n", "b") + Event("DTSTART:junk\r\n", "c") +
      Event("SUMMARY:no start\r\n", "d") +
      Event("DTSTART:20261218T100000\r\nRRULE:FREQ=DAILY;UNTIL=20270101T000000Z;COUNT=-1\r\n",
            "e") +
      // Rules libical would walk minute by minute for centuries.
      Event("DTSTART:20261219T100000\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n", "f") +
      Event("DTSTART:20261220T100000\r\nRRULE:FREQ=SECONDLY;BYSETPOS=1;BYMONTHDAY=31\r\n", "g") +
      Event("DTSTART:99991216T100000\r\n", "h"));
  CalendarExpansion result = ExpandCalendar(text, {At("2026-12-01 00:00"), At("2027-01-01 00:00")});
  // b has no rule and stands between the others to show that a refused neighbour does not disturb
  // it.
  EXPECT_EQ(Starts(result),
            (std::vector<std::string>{"2026-12-16 10:00", "2026-12-17 10:00", "2026-12-18 10:00",
                                      "2026-12-19 10:00", "2026-12-20 10:00"}));
  EXPECT_EQ(result.badRule, 4);
  EXPECT_EQ(result.noStart, 2);
  EXPECT_EQ(result.outsideYears, 1);
  // The events that gave an appointment: a, b, e, f and g. Those without a start and the one
  // outside the years are not included.
  EXPECT_EQ(result.events, 5);
}

TEST(ExpandCalendar, TextThatIsNoWholeCalendarIsRefusedWithOneLine) {
  struct Case {
    const char* given;
    std::string text;
    const char* message;
  };
  std::string event = Event("DTSTART:20261216T100000\r\n");
  const Case cases[] = {
      {"a vCard", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n",
       "not an iCalendar file: line 1 is not BEGIN:VCALENDAR"},
      {"an empty file", "", "not an iCalendar file: it is empty"},
      {"a cut-off file",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + "BEGIN:VEVENT\r\nDTSTART:2026",
       "the file is truncated: BEGIN:VEVENT on line 8 is never closed"},
      {"an END that closes another component, and no END:VCALENDAR",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\n",
       "the file is truncated: BEGIN:VCALENDAR on line 1 is never closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    try {
      ExpandCalendar(c.text, {At("2026-12-01 00:00"), At("2027-01-01 00:00")});
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the other cases still run.
      ADD_FAILURE() << "no error";
    } catch (const CalendarError& error) {
      // Compares the characters of the message, not the pointers, so any change of wording has to
      // be made here too.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace emulator
