// Calendars as calendar programs export them, each read at two device
// zones: UTC and one with summer time. Expected times are UTC where the
// file fixes the moment, the device's wall clock where it leaves it
// floating (dates, floating times).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "emulator/import/calendar_import.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"

namespace emulator {
namespace {

using platform::FileTime;

// FileTime counts units of 100 nanoseconds, so a minute is 60 times 10,000,000 of them.
constexpr FileTime kTicksPerMinute = 600'000'000;

// Sets the device's zone for one pass of the test. TZ belongs to the whole process, and the
// destructor clears it instead of putting an earlier value back, so two of these must not be
// nested.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library converts with zone data it has already loaded. tzset makes it read the new TZ,
    // which localtime_r by itself is not required to do.
    tzset();
  }
  ~ScopedTimeZone() {
    unsetenv("TZ");
    // Loads the default zone again, so that later conversions do not go on with the zone of this
    // scope.
    tzset();
  }
};

// The text has to be a time that ParseDeviceTime accepts, because its result is dereferenced
// without a check.
FileTime At(const std::string& text) {
  return platform::SystemTimeToFileTime(*platform::emulated::ParseDeviceTime(text));
}

// Keeps 16 characters, the length of "2026-03-18 04:00", so that the result lines up with the
// start of an expected line.
std::string Minutes(FileTime time) {
  return platform::emulated::FormatDeviceTime(time).substr(0, 16);
}

// "YYYY-MM-DD HH:MM" in UTC as the device's local time shows it.
std::string LocalOfUtc(const std::string& utc) {
  // strptime sets just the fields its format names, so the others, such as the seconds, must be
  // zero beforehand.
  std::tm wall{};
  strptime(utc.c_str(), "%Y-%m-%d %H:%M", &wall);
  // timegm takes the fields as UTC whatever TZ says, and localtime_r then applies the zone:
  // "2026-03-18 03:00" stays the same at UTC and becomes "2026-03-18 04:00" at Berlin.
  time_t seconds = timegm(&wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string Calendar(const std::string& body, const std::string& header = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kivanta//Programs//EN\r\n" + header + body +
         "END:VCALENDAR\r\n";
}

// An override is tied to its series by the UID, so both can rely on the default "series"; events
// that must stay apart need UIDs of their own.
std::string Event(const std::string& lines, const std::string& uid = "series",
                  const std::string& summary = "Meeting") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\n" + lines +
         "END:VEVENT\r\n";
}

// A daily series of three from the 18th of March 2026 at 04:00 (Berlin),
// an hour long, with its 19th retitled "edited" and made half an hour
// longer: `param` and `time` write its times ("TZID=Europe/Berlin:" and
// "T040000"; an all-day series is a day long, its override too).
std::string EditedInPlace(const std::string& param, const std::string& time, bool overrideFirst) {
  // An all-day series is recognised by its empty time, which also switches both durations to P1D,
  // since a date has no hours to lengthen.
  bool allDay = time.empty();
  std::string series =
      Event("DTSTART" + param + "20260318" + time + "\r\nDURATION:" + (allDay ? "P1D" : "PT1H") +
            "\r\nRRULE:FREQ=DAILY;COUNT=3\r\n");
  // RECURRENCE-ID and DTSTART are the same moment here: the override keeps its place in the
  // series, and just its title and, for timed events, its length differ.
  std::string edited =
      Event("RECURRENCE-ID" + param + "20260319" + time + "\r\nDTSTART" + param + "20260319" +
                time + "\r\nDURATION:" + (allDay ? "P1D" : "PT90M") + "\r\n",
            "series", "edited");
  // The file order is a parameter because a reader that applies overrides as it meets them would
  // find no series yet when the override comes first.
  return Calendar(overrideFirst ? edited + series : series + edited);
}

// Says how to read the expected starts: Utc ones are converted to the device's zone before
// comparing, Wall ones must come out unchanged at both zones.
enum class Clock { Utc, Wall };

struct ProgramCase {
  const char* given;
  std::string text;
  Clock clock;
  // In the order the expansion returns them, as the lists are compared element by element. The
  // start takes exactly 16 characters, because the test cuts the line there.
  std::vector<std::string> expected;  // "start minutes subject"
  // Empty means that the result must add nothing, not that the notes go unchecked.
  std::string noted;                  // what the result line adds after its dates
};

// Its earliest rule starts in October 2026, after the event that uses it. January 10:00 must be
// read with the winter offset +0100, giving 09:00 UTC; taking that first rule's TZOFFSETFROM of
// +0200 would give 08:00.
constexpr const char* kLateZone =
    "BEGIN:VTIMEZONE\r\nTZID:Late\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20261025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20270328T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// BYHOUR and BYMINUTE repeat what DTSTART already says and must not upset the rule. 10:00 is 14:00
// UTC in July (-0400) and 15:00 UTC in December (-0500), so one event with an RDATE checks both
// halves of the year.
constexpr const char* kGroupwareZone =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11;BYHOUR=2;BYMINUTE=0\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3;BYHOUR=2;BYMINUTE=0\r\nEND:DAYLIGHT\r\n"
    "END:VTIMEZONE\r\n";

// The TZID ends in a colon that the event's TZID parameter lacks, and the two must still be
// matched. At +0300 the event's 10:00 is 07:00 UTC.
constexpr const char* kColonZone =
    "BEGIN:VTIMEZONE\r\nTZID:Arabian Coast:\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\n";

// The cases do not depend on the device's zone: the file texts and expected lines are the same in
// both passes, and the test does the converting.
std::vector<ProgramCase> Cases() {
  // Berlin is still at +0100 on these days, as summer time begins on the 29th of March 2026, so
  // 04:00 there is 03:00 UTC.
  const std::vector<std::string> berlinEdited = {
      "2026-03-18 03:00 60 Meeting", "2026-03-19 03:00 90 edited", "2026-03-20 03:00 60 Meeting"};
  // A floating 04:00 is 04:00 on the device's clock in either zone, so these lines are never
  // converted.
  const std::vector<std::string> wallEdited = {
      "2026-03-18 04:00 60 Meeting", "2026-03-19 04:00 90 edited", "2026-03-20 04:00 60 Meeting"};
  // Of two versions of an event the higher SEQUENCE wins, then the later DTSTAMP, then the later
  // place in the file; the first two pairs put the winner first so that file order cannot decide
  // them. With THISANDFUTURE the change carries on: 10:00 becomes 11:00 and an hour becomes 30
  // minutes on the 4th, 5th and 6th of March. A RECURRENCE-ID with a time still replaces the
  // all-day occurrence of its date, the 19th. A rule that cannot be expanded leaves the first
  // occurrence and a note.
  return {
      {"an occurrence edited in place, TZID",
       EditedInPlace(";TZID=Europe/Berlin:", "T040000", false), Clock::Utc, berlinEdited, ""},
      {"an occurrence edited in place, UTC", EditedInPlace(":", "T030000Z", false), Clock::Utc,
       berlinEdited, ""},
      {"an occurrence edited in place, floating", EditedInPlace(":", "T040000", false), Clock::Wall,
       wallEdited, ""},
      {"an occurrence edited in place, all day",
       EditedInPlace(";VALUE=DATE:", "", false),
       Clock::Wall,
       {"2026-03-18 00:00 1440 Meeting", "2026-03-19 00:00 1440 edited",
        "2026-03-20 00:00 1440 Meeting"},
       ""},
      {"an occurrence edited in place, the override first",
       EditedInPlace(";TZID=Europe/Berlin:", "T040000", true), Clock::Utc, berlinEdited, ""},
      {"an override with no series",
       Calendar(Event("RECURRENCE-ID:20260319T030000Z\r\nDTSTART:20260319T030000Z\r\n"
                      "DURATION:PT90M\r\n",
                      "orphan", "edited")),
       Clock::Utc,
       {"2026-03-19 03:00 90 edited"},
       ""},
      {"a zone whose rules name the hour and minute of the change",
       Calendar(Event("DTSTART;TZID=Eastern:20260701T100000\r\nDURATION:PT1H\r\n"
                      "RDATE;TZID=Eastern:20261201T100000\r\n"),
                kGroupwareZone),
       Clock::Utc,
       {"2026-07-01 14:00 60 Meeting", "2026-12-01 15:00 60 Meeting"},
       ""},
      {"Windows zone names and a vendor's path, without a VTIMEZONE",
       Calendar(
           Event("DTSTART;TZID=Eastern Standard Time:20260115T100000\r\nDURATION:PT1H\r\n", "a") +
               Event("DTSTART;TZID=W. Europe Standard Time:20260116T100000\r\n"
                     "DURATION:PT1H\r\n",
                     "b") +
               Event("DTSTART;TZID=/mozilla.org/20070129_1/America/New_York:20260117T100000\r\n"
                     "DURATION:PT1H\r\n",
                     "c") +
               Event("DTSTART;TZID=Arabian Coast:20260118T100000\r\nDURATION:PT1H\r\n", "d"),
           kColonZone),
       Clock::Utc,
       {"2026-01-15 15:00 60 Meeting", "2026-01-16 09:00 60 Meeting", "2026-01-17 15:00 60 Meeting",
        "2026-01-18 07:00 60 Meeting"},
       ""},
      {"two versions of one event",
       Calendar(
           Event("SEQUENCE:2\r\nDTSTART:20260115T110000Z\r\nDURATION:PT1H\r\n", "seq", "second") +
           Event("SEQUENCE:1\r\nDTSTART:20260115T100000Z\r\nDURATION:PT1H\r\n", "seq", "first") +
           Event("DTSTAMP:20260102T000000Z\r\nDTSTART:20260116T110000Z\r\n"
                 "DURATION:PT1H\r\n",
                 "stamp", "later stamp") +
           Event("DTSTAMP:20260101T000000Z\r\nDTSTART:20260116T100000Z\r\n"
                 "DURATION:PT1H\r\n",
                 "stamp", "earlier stamp") +
           Event("DTSTART:20260117T100000Z\r\nDURATION:PT1H\r\n", "plain", "first in file") +
           Event("DTSTART:20260117T110000Z\r\nDURATION:PT1H\r\n", "plain", "last in file")),
       Clock::Utc,
       {"2026-01-15 11:00 60 second", "2026-01-16 11:00 60 later stamp",
        "2026-01-17 11:00 60 last in file"},
       "; 3 older versions of an event left out"},
      {"a date-time RECURRENCE-ID on an all-day series",
       Calendar(Event("DTSTART;VALUE=DATE:20260318\r\nRRULE:FREQ=DAILY;COUNT=3\r\n") +
                Event("RECURRENCE-ID;TZID=America/Los_Angeles:20260319T000000\r\n"
                      "DTSTART;VALUE=DATE:20260325\r\n",
                      "series", "moved")),
       Clock::Wall,
       {"2026-03-18 00:00 1440 Meeting", "2026-03-20 00:00 1440 Meeting",
        "2026-03-25 00:00 1440 moved"},
       ""},
      {"this and the following occurrences changed",
       Calendar(Event("DTSTART:20260302T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=5\r\n") +
                Event("RECURRENCE-ID;RANGE=THISANDFUTURE:20260304T100000Z\r\n"
                      "DTSTART:20260304T110000Z\r\nDURATION:PT30M\r\n",
                      "series", "later")),
       Clock::Utc,
       {"2026-03-02 10:00 60 Meeting", "2026-03-03 10:00 60 Meeting", "2026-03-04 11:00 30 later",
        "2026-03-05 11:00 30 later", "2026-03-06 11:00 30 later"},
       ""},
      {"a time before the zone's first rule, which is a change to winter time",
       Calendar(Event("DTSTART;TZID=Late:20260115T100000\r\nDURATION:PT1H\r\n"), kLateZone),
       Clock::Utc,
       {"2026-01-15 09:00 60 Meeting"},
       ""},
      {"an escaped separator in a rule",
       Calendar(
           Event("DTSTART:20260115T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\\;COUNT=2\r\n")),
       Clock::Utc,
       {"2026-01-15 10:00 60 Meeting", "2026-01-16 10:00 60 Meeting"},
       ""},
      {"an invalid rule",
       Calendar(Event("DTSTART:20260115T100000Z\r\nDURATION:PT1H\r\n"
                      "RRULE:FREQ=DAILY;UNTIL=20260120T000000Z;COUNT=-1\r\n")),
       Clock::Utc,
       {"2026-01-15 10:00 60 Meeting"},
       "; only the first occurrence of 1 event: 1 with a recurrence rule or date that cannot be "
       "expanded"},
      {"floating times in the calendar's X-WR-TIMEZONE",
       Calendar(Event("DTSTART:20260115T100000\r\nDURATION:PT1H\r\n"),
                "X-WR-TIMEZONE:America/New_York\r\n"),
       Clock::Utc,
       {"2026-01-15 15:00 60 Meeting"},
       ""},
      {"a stray line after the calendar and a misspelt END",
       Calendar(Event("DTSTART:20260115T100000Z\r\nDURATION:PT1H\r\nBEGIN:VALARM\r\n"
                      "TRIGGER:-PT15M\r\nACTION:DISPLAY\r\nEND:VALRM\r\n")) +
           "X-STRAY:1\r\n",
       Clock::Utc,
       {"2026-01-15 10:00 60 Meeting"},
       "; 1 line outside BEGIN:VCALENDAR left out (from line 15); 1 END line of another "
       "component read as the end of the open one (line 12: END:VALRM)"},
  };
}

TEST(CalendarPrograms, ExportsOfCalendarProgramsGiveTheirOccurrencesAtEveryDeviceZone) {
  // At UTC a mix-up of local time and UTC would go unnoticed; at Berlin it shifts the start by an
  // hour or two.
  for (const char* deviceZone : {"UTC", "Europe/Berlin"}) {
    // Must come before the window and the expansion are worked out, as both are meant to run in
    // this zone; it ends with each pass of the loop.
    ScopedTimeZone zone(deviceZone);
    for (const ProgramCase& c : Cases()) {
      SCOPED_TRACE(std::string(c.given) + " at " + deviceZone);
      // Filled by hand instead of through ImportCalendar, so nothing is stored on a device. The
      // window runs over the whole of 2026 in the device's local time and is kept in the import,
      // from which FormatImport writes its line.
      CalendarImport import;
      import.window = {At("2026-01-01 00:00"), At("2027-01-01 00:00")};
      import.expansion = ExpandCalendar(c.text, import.window);
      std::vector<std::string> got;
      for (const platform::emulated::Appointment& a : import.expansion.appointments) {
        // Builds the form of an expected line, such as "2026-03-19 04:00 90 edited" at Berlin; the
        // length comes from end minus start in whole minutes.
        got.push_back(Minutes(a.start) + " " + std::to_string((a.end - a.start) / kTicksPerMinute) +
                      " " + platform::WideToMultiByte(a.subject));
      }
      std::vector<std::string> expected = c.expected;
      for (std::string& line : expected) {
        if (c.clock == Clock::Utc) {
          // Converts the start alone; the rest, such as " 90 edited", keeps its leading blank and
          // is put back as it was.
          line = LocalOfUtc(line.substr(0, 16)) + line.substr(16);
        }
      }
      EXPECT_EQ(got, expected);
      std::string result = FormatImport(import);
      // The dates end at the first closing bracket, and all that follows must match, so an
      // unexpected note fails as well. Without a bracket find gives npos, adding 1 wraps to 0, and
      // the whole line is compared.
      EXPECT_EQ(result.substr(result.find(')') + 1), c.noted) << result;
    }
  }
}

}  // namespace
}  // namespace emulator
