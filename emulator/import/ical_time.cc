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

}  // namespace

FileTime Moment::Local() const {
  if (floating) {
    return static_cast<FileTime>(seconds) * kTicksPerSecond;
  }
  return LocalFromUnix(static_cast<time_t>(seconds));
}

Moment MomentOf(const icaltimetype& t) {
  if (t.is_date || t.zone == nullptr) {
    return {static_cast<int64_t>(WallTime(t) / kTicksPerSecond), true};
  }
  return {static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone)), false};
}

int64_t Seconds(const Moment& from, const Moment& to) {
  if (from.floating == to.floating) {
    return to.seconds - from.seconds;
  }
  return static_cast<int64_t>((to.Local() - from.Local()) / kTicksPerSecond);
}

icaltimetype InZone(icalcomponent* event, icalproperty* property, icaltimetype t) {
  if (t.is_date || icaltime_is_utc(t)) {
    return t;
  }
  icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  const char* id = tzid ? icalparameter_get_tzid(tzid) : nullptr;
  t.zone = id ? FindZone(event, id) : FloatingZone(event);
  return t;
}

icaltimetype TimeOf(icalcomponent* event, icalproperty* property) {
  return InZone(event, property, icalvalue_get_datetime(icalproperty_get_value(property)));
}

int64_t DurationOf(icalcomponent* event, const icaltimetype& start) {
  int64_t duration = start.is_date ? kSecondsPerDay : 0;
  if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
    duration = Seconds(MomentOf(start), MomentOf(TimeOf(event, end)));
  } else if (icalproperty* d = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    duration = icaldurationtype_as_int(icalproperty_get_duration(d));
  }
  return std::max<int64_t>(duration, 0);
}

int DayNumber(const icaltimetype& t) {
  return t.year * 10'000 + t.month * 100 + t.day;
}

}  // namespace emulator
