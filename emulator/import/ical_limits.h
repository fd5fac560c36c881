// What a calendar may ask of libical. The library expands a time zone's
// rules and walks a recurrence rule until it matches, without a bound of
// its own; these checks run before it is asked.
#pragma once

#include <libical/ical.h>

#include <cstddef>

namespace emulator {

// Components inside components: a calendar needs three (an alarm in an
// event in the calendar); libical frees a tree recursively.
inline constexpr size_t kMaxNesting = 8;

// STANDARD and DAYLIGHT rules in one file; a calendar program writes one
// or two per zone it uses.
inline constexpr int kMaxTimeZoneRules = 64;

// Throws CalendarError when a time zone's rule asks for more than one
// change a year (libical would expand it from its start to the latest
// year the file mentions), or the file has more than kMaxTimeZoneRules.
void CheckTimeZoneRules(icalcomponent* root);

// Whether some date satisfies the rule's months, days of the month and
// days of the year together. libical looks for a match day by day until
// the year 2582: a rule for the 30th of February costs it half a second.
bool CanEverMatch(const icalrecurrencetype& rule);

}  // namespace emulator
