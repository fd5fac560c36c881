// The times of a calendar's properties as points in time, in the zones
// their TZIDs name, and in the device's local time.
#pragma once

#include <libical/ical.h>

#include <cstdint>

#include "platform/clock.h"

namespace emulator {

inline constexpr int64_t kSecondsPerDay = 86'400;
// libical computes no later year (icaltime_is_valid_time).
inline constexpr int kLastYear = 3000;

// A point in time: Unix seconds when its zone is known, otherwise the wall
// clock (dates, floating times and a TZID that nothing defines), which is
// read as the device's local time.
struct Moment {
  int64_t seconds = 0;
  bool floating = true;

  platform::FileTime Local() const;
  Moment Plus(int64_t delta) const { return {seconds + delta, floating}; }
};

// A year after kLastYear (a damaged file's) is read as kLastYear, which
// no window reaches.
Moment MomentOf(icaltimetype t);
int64_t Seconds(const Moment& from, const Moment& to);

// A time of a property of `event` in the zone its TZID names (ical_zones.h),
// else floating. The null time for a value without a month, day or clock
// time of the calendar.
icaltimetype InZone(icalcomponent* event, icalproperty* property, icaltimetype t);
icaltimetype TimeOf(icalcomponent* event, icalproperty* property);

// The length of an event that starts at `start`: DTEND, else DURATION,
// else a day for a date and nothing for a time. Never negative.
int64_t DurationOf(icalcomponent* event, const icaltimetype& start);

// YYYYMMDD of a time's own wall clock.
int DayNumber(const icaltimetype& t);

}  // namespace emulator
