// The BEGIN/END frame of an iCalendar file, checked before libical reads
// it: libical quietly closes what a truncated file left open.
#pragma once

#include <string>
#include <string_view>

namespace emulator {

// What a frame that calendar programs read through held.
struct FrameNotes {
  int strayLines = 0;  // outside BEGIN:VCALENDAR ... END:VCALENDAR: left out
  int firstStrayLine = 0;
  // END lines that close another component than the open one: read as
  // the end of the open one (and of those inside it, when they name one
  // that is open further out).
  int wrongEnds = 0;
  int firstWrongEnd = 0;
  std::string firstWrongEndText;
};

struct CalendarFrame {
  // The text libical is given: without stray lines, each wrong END mended,
  // and recurrence rules without the escapes ("\;") some programs write.
  std::string text;
  FrameNotes notes;
};

// Throws CalendarError (ical_expand.h) naming the first line that breaks
// the frame beyond reading: no BEGIN:VCALENDAR first, a component never
// closed (a truncated file), or nesting deeper than kMaxNesting.
CalendarFrame ReadCalendarFrame(std::string_view text);

}  // namespace emulator
