// The BEGIN/END frame of an iCalendar file, checked before libical reads
// it: libical quietly closes what a truncated file left open.
#pragma once

#include <string_view>

namespace emulator {

// Throws CalendarError (ical_expand.h) naming the first line that breaks
// the frame: no BEGIN:VCALENDAR first, an END that closes the wrong
// component, or a component never closed.
void CheckCalendarStructure(std::string_view text);

}  // namespace emulator
