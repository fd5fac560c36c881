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

// Throws CalendarError when a time zone's rule makes more than one change
// a year (libical would expand it from its start to the latest
// year the file mentions), or the file has more than kMaxTimeZoneRules.
void CheckTimeZoneRules(icalcomponent* root);

// The occurrences one period of a rule (a year of a yearly rule, a day of
// a daily one) may give at most: libical builds each period whole, its
// months by days of the month by hours by minutes by seconds. A yearly
// rule with every one of them asks for 31 million, and takes a quarter of
// a minute before any bound on occurrences is reached.
inline constexpr size_t kMaxInstancesPerPeriod = 10'000;
size_t InstancesPerPeriod(const icalrecurrencetype& rule);

// Whether some date satisfies the rule's months, days of the month and
// days of the year together. libical looks for a match day by day until
// the year 2582: a rule for the 30th of February costs it half a second.
bool CanEverMatch(const icalrecurrencetype& rule);

}  // namespace emulator
