// Calendars and address books made to hurt the importer: each is refused
// with its one-line reason or imported, within the caps the readers keep
// (nesting, time-zone rules, recurrence steps per rule and per file).
// Before those caps some crashed the process, ran for hours or grew
// without bound; the test's time-out is their only guard here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "emulator/import/contacts_import.h"
#include "emulator/import/ical_expand.h"
#include "emulator/import/ical_limits.h"
#include "platform/emulated/clock/device_clock.h"

namespace emulator {
namespace {

using platform::FileTime;

// Builds calendars and address books as text, many of them huge or with rules that are costly to
// expand, and compares one line of outcome for each with the line expected. Small builders nest to
// make a file: events and zones go into a calendar, and Repeat or ManyEvents multiplies them.
// CalendarOutcome and ContactsOutcome turn a result or a refusal into text, so that one table can
// hold both kinds. A last test asks CanEverMatch directly about single rules.
FileTime At(const std::string& text) {
  return platform::SystemTimeToFileTime(*platform::emulated::ParseDeviceTime(text));
}

// Reserves the whole size first, since some callers ask for a million copies.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

std::string Calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hostile//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// `lines` must end in a line break, as END:VEVENT follows it directly. Events of one file need
// different values of n, or they would share a UID and count as versions of one event.
std::string Event(const std::string& lines, int n = 0) {
  return "BEGIN:VEVENT\r\nUID:e" + std::to_string(n) + "\r\nSUMMARY:S\r\n" + lines +
         "END:VEVENT\r\n";
}

// A zone whose STANDARD part follows `rule`, and an event in it.
std::string Zoned(const std::string& rule, const std::string& id = "Hostile") {
  return "BEGIN:VTIMEZONE\r\nTZID:" + id +
         "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
         "TZOFFSETTO:+0000\r\nRRULE:" +
         rule + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// The id must be that of a zone in the same calendar. The event lies inside the window that
// CalendarOutcome uses.
std::string InZone(const std::string& id = "Hostile") {
  return Event("DTSTART;TZID=" + id + ":20261216T100000\r\nDTEND;TZID=" + id +
               ":20261216T110000\r\n");
}

// Two rules to a zone, one for each part, so 32 of these zones reach the cap of 64 rules exactly.
std::string OutlookZone(int n) {
  std::string id = "Zone " + std::to_string(n);
  return "BEGIN:VTIMEZONE\r\nTZID:" + id +
         "\r\nBEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;"
         "BYMONTH=10\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
         "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;"
         "BYMONTH=3\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
         "END:VTIMEZONE\r\n";
}

// The UIDs run from firstUid on, so that two batches in one calendar can be kept apart.
std::string ManyEvents(int count, const std::string& lines, int firstUid = 0) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    body += Event(lines, firstUid + i);
  }
  return body;
}

// What an import gave: the one-line refusal, or what it added.
std::string CalendarOutcome(const std::string& text) {
  // Only a CalendarError becomes an outcome; another exception leaves the function and fails the
  // test.
  try {
    CalendarExpansion result =
        ExpandCalendar(text, {At("2026-11-15 00:00"), At("2028-01-20 00:00")});
    return "added " + std::to_string(result.appointments.size()) + ", too many " +
           std::to_string(result.tooManyOccurrences);
  } catch (const CalendarError& error) {
    return std::string("refused: ") + error.what();
  }
}

std::string ContactsOutcome(const std::string& text) {
  try {
    return FormatContactsImport(ReadContacts(text));
  } catch (const VCardError& error) {
    return std::string("refused: ") + error.what();
  }
}

// The text is made by a function, so each big file exists only while its own case runs.
struct HostileFile {
  const char* given;
  std::function<std::string()> make;
  std::string outcome;
};

// tzset makes the C library take up the changed TZ, both on the way in and on the way out.
class ScopedUtc {
 public:
  ScopedUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~ScopedUtc() {
    unsetenv("TZ");
    tzset();
  }
};

TEST(HostileImports, CalendarsAreRefusedOrImportedWithinTheCaps) {
  // The object needs a name: an unnamed temporary would be destroyed at the end of this line,
  // before the first case.
  ScopedUtc utc;
  const std::string kOneYearly = "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU";
  const HostileFile files[] = {
      {"300 000 nested components",
       [] { return Calendar(Repeat("BEGIN:X\r\n", 300'000) + Repeat("END:X\r\n", 300'000)); },
       "refused: line 11: components nested deeper than 8"},
      {"a time zone that changes every minute",
       [] { return Calendar(Zoned("FREQ=MINUTELY") + InZone()); },
       "refused: the time zone \"Hostile\" changes more often than once a year; nothing was "
       "imported"},
      {"a time zone that changes every second",
       [] { return Calendar(Zoned("FREQ=SECONDLY;INTERVAL=7") + InZone()); },
       "refused: the time zone \"Hostile\" changes more often than once a year; nothing was "
       "imported"},
      {"twenty hourly zones",
       [] {
         // The refusal names one zone, here H19, the last of the twenty, so the expected text
         // depends on the order in which zones are checked.
         std::string zones;
         std::string events;
         for (int i = 0; i < 20; ++i) {
           zones += Zoned("FREQ=HOURLY", "H" + std::to_string(i));
           events += InZone("H" + std::to_string(i));
         }
         return Calendar(zones + events);
       },
       "refused: the time zone \"H19\" changes more often than once a year; nothing was imported"},
      {"a yearly zone rule on every day of the year",
       [] {
         // FREQ=YEARLY alone does not let a zone pass: twelve months of 31 listed days ask for
         // hundreds of changes a year.
         return Calendar(Zoned("FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=" +
                               std::string("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,"
                                           "21,22,23,24,25,26,27,28,29,30,31")) +
                         InZone());
       },
       "refused: the time zone \"Hostile\" changes more often than once a year; nothing was "
       "imported"},
      {"thirty-three zones of two rules",
       [] {
         // 33 zones of two rules make 66, over the cap of 64. The event uses Zone 0 alone, so
         // zones that no event uses count as well.
         std::string zones;
         for (int i = 0; i < 33; ++i) {
           zones += OutlookZone(i);
         }
         return Calendar(zones + InZone("Zone 0"));
       },
       "refused: the calendar has more than 64 time-zone rules; nothing was imported"},
      {"thirty-two zones from 1601 and an event in 9999",
       [] {
         // 64 rules are just allowed. Zone i gets the UIDs 2i and 2i + 1, so the last zone has e62
         // and e63. The 32 events in 9999 add nothing, the 32 in 2026 one appointment each.
         std::string zones;
         std::string events;
         for (int i = 0; i < 32; ++i) {
           zones += OutlookZone(i);
           std::string id = "Zone " + std::to_string(i);
           events += Event("DTSTART;TZID=" + id + ":99991216T100000\r\n", 2 * i) +
                     Event("DTSTART;TZID=" + id + ":20261216T100000\r\n", 2 * i + 1);
         }
         return Calendar(zones + events);
       },
       "added 32, too many 0"},
      {"a thousand daily events on the 30th of February",
       [] {
         // The rule matches no date, yet each event still gives its DTSTART, hence 1000
         // appointments.
         return Calendar(ManyEvents(
             1000, "DTSTART:20261216T100000\r\nRRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30\r\n"));
       },
       "added 1000, too many 0"},
      {"a thousand monthly events on days that short months lack",
       [] {
         // Day -30 counts from the end of the month and would need a February of 30 days. The
         // second batch starts at UID 500 so as not to repeat e0 to e499.
         return Calendar(
             ManyEvents(500,
                        "DTSTART:20261216T100000\r\nRRULE:FREQ=MONTHLY;BYMONTH=4,6,9,11;"
                        "BYMONTHDAY=31\r\n") +
             ManyEvents(500,
                        "DTSTART:20261216T100000\r\nRRULE:FREQ=MONTHLY;BYMONTH=2;"
                        "BYMONTHDAY=-30\r\n",
                        500));
       },
       "added 1000, too many 0"},
      {"series that need more steps than a file may take",
       [] {
         // COUNT=99999 keeps each series just under the cap of 100 000 steps for one rule, and
         // with a count the reader cannot jump to the window. Two series use up the 200 000 steps
         // of the file, and the third goes over.
         return Calendar(
             ManyEvents(6, "DTSTART:19900101T000000\r\nRRULE:FREQ=MINUTELY;COUNT=99999\r\n"));
       },
       "refused: the calendar's recurrences take more than 200000 steps to expand; nothing was "
       "imported"},
      {"a zone rule that changes at three hours of one day",
       [] { return Calendar(Zoned("FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;BYHOUR=1,2,3") + InZone()); },
       "refused: the time zone \"Hostile\" changes more often than once a year; nothing was "
       "imported"},
      {"a yearly rule of every month, day, hour, minute and second (1 KB)",
       [] {
         // upTo(1, 3) gives "1,2,3".
         auto upTo = [](int first, int last) {
           std::string list;
           for (int i = first; i <= last; ++i) {
             list += (i == first ? "" : ",") + std::to_string(i);
           }
           return list;
         };
         // The lists multiply to 12 * 31 * 24 * 60 * 60, over 32 million combinations a year. The
         // rule is left unexpanded and the event gives its DTSTART alone.
         return Calendar(
             Event("DTSTART:20261216T100000\r\nRRULE:FREQ=YEARLY;BYMONTH=" + upTo(1, 12) +
                   ";BYMONTHDAY=" + upTo(1, 31) + ";BYHOUR=" + upTo(0, 23) +
                   ";BYMINUTE=" + upTo(0, 59) + ";BYSECOND=" + upTo(0, 59) + "\r\n"));
       },
       "added 1, too many 0"},
      {"every minute for ever",
       [] { return Calendar(Event("DTSTART:20261216T100000\r\nRRULE:FREQ=MINUTELY\r\n")); },
       "added 0, too many 1"},
  };
  for (const HostileFile& file : files) {
    SCOPED_TRACE(file.given);
    EXPECT_EQ(CalendarOutcome(file.make()), file.outcome);
  }
}

// A file of 1 MB ("=" lines joined to a header whose quote never closes)
// took minutes when every join read the header again.
TEST(HostileImports, AddressBooksAreRefusedOrImportedWithinTheCaps) {
  const HostileFile files[] = {
      {"a quoted-printable value of 1 MB behind an unbalanced quote",
       [] {
         // The "=" at the end of a line is the soft line break of quoted-printable, so the note
         // goes on over 100 000 lines.
         return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X=\"a="
                "\r\n" +
                Repeat("abcdefgh=\r\n", 100'000) + "end\r\nEND:VCARD\r\n";
       },
       "added 1 contact from 1 card"},
      {"folded lines of 1 MB behind an unbalanced quote",
       [] {
         // A line that begins with a blank continues the one before it, so these 250 000 lines all
         // belong to the NOTE.
         return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nNOTE;X=\"a\r\n" +
                Repeat(" b\r\n", 250'000) + "END:VCARD\r\n";
       },
       "added 1 contact from 1 card"},
      {"300 000 nested cards",
       [] {
         // The outermost card is the one imported; the 299 999 inside it are counted and left out,
         // though each has a name of its own.
         return Repeat("BEGIN:VCARD\r\nN:Lee;Ann\r\n", 300'000) + Repeat("END:VCARD\r\n", 300'000);
       },
       "added 1 contact from 1 card; 299999 nested cards (AGENT) not imported"},
      {"a card never closed after a million lines",
       [] { return "BEGIN:VCARD\r\nN:Lee;Ann\r\n" + Repeat("TEL:1\r\n", 1'000'000); },
       "refused: the file is truncated: the card that begins on line 1 has no END:VCARD"},
  };
  for (const HostileFile& file : files) {
    SCOPED_TRACE(file.given);
    EXPECT_EQ(ContactsOutcome(file.make()), file.outcome);
  }
}

// Given the date parts of a rule, CanEverMatch should say whether any date
// has them all: the 29th of February does (leap years), the 30th does not.
TEST(HostileImports, RulesThatNoDateSatisfiesAreKnownBeforeLibicalWalksThem) {
  struct Case {
    const char* rule;
    bool matches;
  };
  // Some pairs differ by one day. Day 60 of the year is 1 March in a common year, but day 59 is 28
  // February in every year, so it cannot meet BYMONTH=3. Day -1 is 31 December, and -29 in
  // February is the 1st of a leap year.
  const Case cases[] = {
      {"FREQ=DAILY", true},
      {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29", true},
      {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", false},
      {"FREQ=MONTHLY;BYMONTH=4,6,9,11;BYMONTHDAY=31", false},
      {"FREQ=MONTHLY;BYMONTH=4,6,9,12;BYMONTHDAY=31", true},
      {"FREQ=MONTHLY;BYMONTHDAY=-31;BYMONTH=2", false},
      {"FREQ=MONTHLY;BYMONTHDAY=-29;BYMONTH=2", true},
      {"FREQ=YEARLY;BYYEARDAY=366", true},
      {"FREQ=YEARLY;BYYEARDAY=60;BYMONTH=3", true},
      {"FREQ=YEARLY;BYYEARDAY=59;BYMONTH=3", false},
      {"FREQ=DAILY;BYYEARDAY=-1;BYMONTH=1", false},
      {"FREQ=WEEKLY;BYDAY=MO;BYMONTH=2;BYMONTHDAY=29", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanEverMatch(icalrecurrencetype_from_string(c.rule)), c.matches) << c.rule;
  }
}

}  // namespace
}  // namespace emulator
