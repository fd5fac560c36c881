/*
 * Turns libical's time values into points in time, and those into the device's local clock. TimeOf
 * reads a property and InZone attaches the zone its TZID names. MomentOf then counts zoned times
 * in Unix seconds and floating ones in wall-clock seconds from 1601. The two counts start at
 * different epochs, so code that mixes them has to go through Local, as Seconds does.
 */
#include "emulator/import/ical_time.h"

#include <algorithm>
#include <ctime>

#include "emulator/import/ical_zones.h"

namespace emulator {

namespace {

using platform::FileTime;

constexpr FileTime kTicksPerSecond = 10'000'000;

FileTime WallTime(const icaltimetype& t) {
  platform::SystemTime wall;
  wall.year = t.year;
  wall.month = t.month;
  wall.day = t.day;
  if (!t.is_date) {
    wall.hour = t.hour;
    wall.minute = t.minute;
    wall.second = t.second;
  }
  return platform::SystemTimeToFileTime(wall);
}

FileTime LocalFromUnix(time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  platform::SystemTime wall;
  wall.year = local.tm_year + 1900;
  wall.month = local.tm_mon + 1;
  wall.day = local.tm_mday;
  wall.hour = local.tm_hour;
  wall.minute = local.tm_min;
  wall.second = local.tm_sec;
  return platform::SystemTimeToFileTime(wall);
}

// Of a damaged value libical may hand out any field: such a time is none.
bool HasClockFields(const icaltimetype& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
         (t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                        t.second >= 0 && t.second <= 60));
}

}  // namespace

// Moments moved by a damaged file's lengths may lie beyond any calendar:
// they are held to the years from 1601 to kLastYear.
FileTime Moment::Local() const {
  constexpr int64_t kUnixFrom1601 = 11'644'473'600;
  constexpr int64_t kLastSecond = 32'535'215'999;  // the end of the year 3000, in Unix time
  static_assert(kLastYear == 3000);
  if (floating) {
    return static_cast<FileTime>(std::clamp<int64_t>(seconds, 0, kLastSecond + kUnixFrom1601)) *
           kTicksPerSecond;
  }
  // Clamped before localtime_r sees it, because an extreme value could make that call fail and
  // leave the fields unset.
  return LocalFromUnix(static_cast<time_t>(std::clamp(seconds, -kUnixFrom1601, kLastSecond)));
}

Moment MomentOf(icaltimetype t) {
  // Clamped first, so that both branches below convert a year within range; `t` is a copy, and the
  // caller's value keeps its year.
  t.year = std::clamp(t.year, 0, kLastYear);
  if (t.is_date || t.zone == nullptr) {
    return {static_cast<int64_t>(WallTime(t) / kTicksPerSecond), true};
  }
  return {static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone)), false};
}

int64_t Seconds(const Moment& from, const Moment& to) {
  // Two moments of one kind share an epoch, which the subtraction cancels. Subtracting a mixed
  // pair directly would be off by the 11,644,473,600 seconds between 1601 and 1970.
  if (from.floating == to.floating) {
    return to.seconds - from.seconds;
  }
  // Signed: an end before its start is no length of centuries.
  return (static_cast<int64_t>(to.Local()) - static_cast<int64_t>(from.Local())) /
         static_cast<int64_t>(kTicksPerSecond);
}

icaltimetype InZone(icalcomponent* event, icalproperty* property, icaltimetype t) {
  if (!HasClockFields(t)) {
    return icaltime_null_time();
  }
  if (t.is_date || icaltime_is_utc(t)) {
    return t;
  }
  icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  const char* id = tzid ? icalparameter_get_tzid(tzid) : nullptr;
  // A TZID that FindZone cannot resolve leaves the zone null, which MomentOf reads as floating.
  t.zone = id ? FindZone(event, id) : nullptr;
  return t;
}

icaltimetype TimeOf(icalcomponent* event, icalproperty* property) {
  return InZone(event, property, icalvalue_get_datetime(icalproperty_get_value(property)));
}

int64_t DurationOf(icalcomponent* event, const icaltimetype& start) {
  int64_t duration = start.is_date ? kSecondsPerDay : 0;
  icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
  icaltimetype until = end ? TimeOf(event, end) : icaltime_null_time();
  // A DTEND that InZone rejected counts as missing, so DURATION is tried next. Dates 20240105 to
  // 20240107 give 172,800 seconds; an end before the start gives 0.
  if (!icaltime_is_null_time(until)) {
    duration = Seconds(MomentOf(start), MomentOf(until));
  } else if (icalproperty* d = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    duration = icaldurationtype_as_int(icalproperty_get_duration(d));
  }
  return std::max<int64_t>(duration, 0);
}

int DayNumber(const icaltimetype& t) {
  // 5 March 2024 becomes 20240305, so numbers sort as their dates do.
  return t.year * 10'000 + t.month * 100 + t.day;
}

}  // namespace emulator
