// iCalendar files read into the device's appointments: every VEVENT with
// its recurrence (RRULE, RDATE, EXDATE, RECURRENCE-ID overrides) expanded
// by libical into single appointments, in the device's local time.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/import/ical_structure.h"
#include "platform/emulated/pim/calendar_store.h"

namespace emulator {

// A file that cannot be imported at all; the message is one line.
class CalendarError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Local device times; an occurrence is kept when it overlaps [from, to).
struct ExpansionWindow {
  platform::FileTime from = 0;
  platform::FileTime to = 0;
};

// At most this many occurrences of one series in the window: a rule that
// asks for more (every minute, say) is skipped rather than flooding the
// store the programs read on every wake-up.
inline constexpr size_t kMaxOccurrencesPerEvent = 5'000;
// At most this many appointments from one file.
inline constexpr size_t kMaxImportedAppointments = 200'000;

struct CalendarExpansion {
  std::vector<platform::emulated::Appointment> appointments;  // start order
  int events = 0;         // VEVENTs that gave appointments, whole
  int outsideWindow = 0;  // readable VEVENTs with no occurrence in the window
  // A recurrence rule or date libical refuses, or a rule that asks for
  // more than kMaxInstancesPerPeriod in one period: only DTSTART is taken.
  int badRule = 0;
  int denseRule = 0;
  int tooManyOccurrences = 0;
  int cancelled = 0;     // STATUS:CANCELLED
  int noStart = 0;       // no usable DTSTART
  int outsideYears = 0;  // a DTSTART after the last year libical computes
  int superseded = 0;    // older versions of an event (UID and RECURRENCE-ID)
  FrameNotes frame;      // lines read through
};

// Throws CalendarError for text that is no iCalendar file, is truncated,
// or would give more than kMaxImportedAppointments appointments.
CalendarExpansion ExpandCalendar(std::string_view text, const ExpansionWindow& window);

}  // namespace emulator
