// Importing a calendar of 1 000 events, as a busy person's export holds
// them: mostly single meetings around now, some weekly and monthly series
// without end, some short daily ones, all in the file's own time zone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_device.h"
#include "emulator/import/calendar_import.h"
#include "emulator/import/ical_expand.h"
#include "platform/emulated/clock/device_clock.h"

namespace kiv::bench {
namespace {

// Pads to two digits, as iCalendar dates and times need: 7 gives "07", 12 stays "12". Meant for 0
// to 99; a larger number would come out wider and break the fixed-width date.
std::string Two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The text depends on the event count alone, so each run measures the same input. The VTIMEZONE
// block comes first because each event's times name its TZID.
std::string CalendarOf(int events) {
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  for (int i = 0; i < events; ++i) {
    // Days stop at 28 so that the date exists in every month. Event 13 falls on 20270214 and, with
    // hour 7 + 13 % 11, runs from 09:00 to 09:45.
    std::string day = std::to_string(2026 + i % 2) + Two(1 + i % 12) + Two(1 + i % 28);
    std::string hour = Two(7 + i % 11);
    // The UID differs for each event, since iCalendar takes components with one UID as the same
    // event.
    text += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@example.com\r\n" +
            "DTSTAMP:20261201T120000Z\r\nDTSTART;TZID=Europe/Berlin:" + day + "T" + hour +
            "0000\r\nDTEND;TZID=Europe/Berlin:" + day + "T" + hour + "4500\r\n" +
            "SUMMARY:Meeting " + std::to_string(i) +
            "\r\nCATEGORIES:" + (i % 3 == 0 ? "Work" : "Personal") +
            "\r\nDESCRIPTION:Notes\\, an agenda and a link that make an event as long as a "
            "real one.\r\nLOCATION:Room 4.12\r\nTRANSP:OPAQUE\r\n";
    // The three cases never overlap: of 1000 events 100 repeat weekly, 50 monthly and 50 daily,
    // leaving 800 single. The weekly and monthly rules have no COUNT or UNTIL, so only the
    // expansion window bounds them.
    if (i % 10 == 1) {
      text += "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n";
    } else if (i % 20 == 2) {
      text += "RRULE:FREQ=MONTHLY;BYDAY=-1FR\r\n";
    } else if (i % 20 == 3) {
      text += "RRULE:FREQ=DAILY;COUNT=10\r\n";
    }
    text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// Built on the first call and kept, so both benchmarks read the same string.
const std::string& Calendar1000() {
  static const std::string text = CalendarOf(1000);
  return text;
}

// libical's reading and expansion alone.
void BM_ExpandCalendarOf1000Events(benchmark::State& state) {
  // A fixed instant, not the clock, so the appointment count does not drift with the day of the
  // run.
  const emulator::ExpansionWindow window =
      emulator::ImportWindow(platform::SystemTimeToFileTime({2026, 12, 3, 16, 8, 0, 0, 0}));
  size_t appointments = 0;
  for (auto _ : state) {
    appointments = emulator::ExpandCalendar(Calendar1000(), window).appointments.size();
  }
  state.counters["appointments"] = static_cast<double>(appointments);
}
BENCHMARK(BM_ExpandCalendarOf1000Events)->Unit(benchmark::kMillisecond);

// The whole import into the device's store, in one transaction.
void BM_ImportCalendarOf1000Events(benchmark::State& state) {
  BenchDevice();
  // The same instant as the expansion benchmark's window, set before the timed loop.
  platform::emulated::SetClockFrozen({2026, 12, 3, 16, 8, 0, 0, 0});
  size_t appointments = 0;
  for (auto _ : state) {
    appointments =
        emulator::ImportCalendar(Calendar1000(), u"bench.ics").expansion.appointments.size();
  }
  state.counters["appointments"] = static_cast<double>(appointments);
  // The clock setting outlives this function, so it is undone for the benchmarks that follow.
  platform::emulated::SetClockReal();
}
// All three iterations use one device and import the same text under the same name.
BENCHMARK(BM_ImportCalendarOf1000Events)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both ends are included: 0 and 5 give "0,1,2,3,4,5". A first above last gives an empty list.
std::string Numbers(int first, int last) {
  std::string list;
  for (int i = first; i <= last; ++i) {
    list += (i == first ? "" : ",") + std::to_string(i);
  }
  return list;
}

// One event of 1 KB whose yearly rule names every month, day, hour, minute
// and second (31 million a year); and, just under the bound on one
// period, a daily rule of 24 hours by 60 minutes by 6 seconds.
void BM_ExpandDenseRule(benchmark::State& state) {
  // Argument 0 picks the yearly rule, any other the daily one, which yields 24 * 60 * 6 = 8640
  // times a day. Neither has an end of its own.
  std::string rule = state.range(0) == 0
                         ? "FREQ=YEARLY;BYMONTH=" + Numbers(1, 12) +
                               ";BYMONTHDAY=" + Numbers(1, 31) + ";BYHOUR=" + Numbers(0, 23) +
                               ";BYMINUTE=" + Numbers(0, 59) + ";BYSECOND=" + Numbers(0, 59)
                         : "FREQ=DAILY;BYHOUR=" + Numbers(0, 23) + ";BYMINUTE=" + Numbers(0, 59) +
                               ";BYSECOND=" + Numbers(0, 5);
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nBEGIN:VEVENT\r\nUID:d\r\n"
      "DTSTART:20261216T100000Z\r\nRRULE:" +
      rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const emulator::ExpansionWindow window =
      emulator::ImportWindow(platform::SystemTimeToFileTime({2026, 12, 3, 16, 8, 0, 0, 0}));
  size_t appointments = 0;
  for (auto _ : state) {
    appointments = emulator::ExpandCalendar(text, window).appointments.size();
  }
  state.counters["appointments"] = static_cast<double>(appointments);
  // Reported beside the appointments to show how little input asks for that much expansion.
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ExpandDenseRule)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiv::bench
