// The time zones a calendar's times name, found as calendar programs write
// them: the file's own VTIMEZONE, a time-zone database name, a Windows
// zone name, or a database name behind a vendor's path prefix.
#pragma once

#include <libical/ical.h>

#include <string_view>

namespace emulator {

// The zone of a TZID as seen from `component` (an event or one of its
// parents): the file's VTIMEZONE of that TZID (a trailing ":" on either
// side ignored), else the database zone of that name, of that name behind
// a prefix such as "/mozilla.org/20070129_1/", or of that Windows name
// (ICU's copy of the CLDR table). Null when nothing defines it.
icaltimezone* FindZone(icalcomponent* component, std::string_view tzid);

// Calendar programs read a floating date-time in the zone the calendar
// names (X-WR-TIMEZONE): gives each such time of its events that TZID.
void ApplyCalendarZone(icalcomponent* root);

// libical reads a time before a VTIMEZONE's first change with that
// change's "from" offset, which is the summer offset when the first change
// is to winter time. Gives every VTIMEZONE of the file a change to its
// standard offset in 1601, so that earlier times are standard time.
void StartZonesAtStandardTime(icalcomponent* root);

}  // namespace emulator
