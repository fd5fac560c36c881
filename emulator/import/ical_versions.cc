/*
 * Settles which copy of a repeated event stands, and indexes by UID what the overrides take from
 * their series. LatestVersions works on keys of UID and RECURRENCE-ID. Overrides fills its maps
 * once, in the constructor, and its lookups then answer for one occurrence at a time. Both compare
 * RECURRENCE-IDs in device local time, so an id written in UTC matches the same moment written
 * with a TZID.
 */
#include "emulator/import/ical_versions.h"

#include <string_view>

namespace emulator {

namespace {

std::string UidOf(icalcomponent* event) {
  const char* uid = icalcomponent_get_uid(event);
  return uid ? uid : "";
}

icalproperty* RecurrenceId(icalcomponent* event) {
  return icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
}

// The UID and the occurrence it stands for, as one key.
std::string VersionKey(icalcomponent* event) {
  // A series has its UID alone as key, so it does not collide with its own overrides, whose keys
  // go on with a line break and the local time.
  std::string key = UidOf(event);
  if (icalproperty* id = RecurrenceId(event)) {
    key += "\n" + std::to_string(MomentOf(TimeOf(event, id)).Local());
  }
  return key;
}

int Sequence(icalcomponent* event) {
  icalproperty* p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY);
  return p ? icalproperty_get_sequence(p) : 0;
}

// Whether `later` (further on in the file) replaces `earlier`.
bool Supersedes(icalcomponent* later, icalcomponent* earlier) {
  // SEQUENCE decides before DTSTAMP; an event without one counts as 0.
  if (Sequence(later) != Sequence(earlier)) {
    return Sequence(later) > Sequence(earlier);
  }
  icalproperty* a = icalcomponent_get_first_property(later, ICAL_DTSTAMP_PROPERTY);
  icalproperty* b = icalcomponent_get_first_property(earlier, ICAL_DTSTAMP_PROPERTY);
  if (a != nullptr && b != nullptr) {
    // On equal stamps the later one in the file wins, as it does when either stamp is missing.
    return icaltime_compare(icalproperty_get_dtstamp(a), icalproperty_get_dtstamp(b)) >= 0;
  }
  return true;
}

}  // namespace

bool IsOverride(icalcomponent* event) {
  return RecurrenceId(event) != nullptr;
}

bool IsRangedOverride(icalcomponent* event) {
  icalproperty* id = RecurrenceId(event);
  icalparameter* range = id ? icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER) : nullptr;
  return range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
}

StandingEvents LatestVersions(const std::vector<icalcomponent*>& events) {
  StandingEvents standing;
  std::map<std::string, size_t> byKey;  // into standing.events
  for (icalcomponent* event : events) {
    // Without a UID nothing ties two events together, so each one stands.
    if (UidOf(event).empty()) {
      standing.events.push_back(event);
      continue;
    }
    // The stored index is the slot this event is about to take. If the key exists, emplace changes
    // nothing and returns the slot of the version kept so far.
    auto [found, added] = byKey.emplace(VersionKey(event), standing.events.size());
    if (added) {
      standing.events.push_back(event);
      continue;
    }
    ++standing.superseded;
    // A reference into the vector: the winner takes over the slot of the first version, and the
    // order of the others stays.
    icalcomponent*& kept = standing.events[found->second];
    if (Supersedes(event, kept)) {
      kept = event;
    }
  }
  return standing;
}

Overrides::Overrides(const std::vector<icalcomponent*>& events) {
  for (icalcomponent* event : events) {
    std::string uid = UidOf(event);
    icalproperty* property = RecurrenceId(event);
    if (property == nullptr) {
      m_series.insert(uid);
      continue;
    }
    Taken& taken = m_taken[uid];
    icaltimetype id = TimeOf(event, property);
    Moment moment = MomentOf(id);
    if (IsRangedOverride(event)) {
      icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
      icaltimetype begin = start ? TimeOf(event, start) : id;
      // With a RECURRENCE-ID of 10:00 and a DTSTART of 11:30 the shift is 5400 seconds. Ranged
      // overrides are left out of `starts` and the day sets, so Replaces does not report them.
      taken.ranged[moment.Local()] = {event, Seconds(moment, MomentOf(begin)),
                                      DurationOf(event, begin)};
      continue;
    }
    taken.starts.insert(moment.Local());
    if (id.is_date) {
      taken.dateDays.insert(DayNumber(id));
    } else if (icaltime_is_utc(id)) {
      // A UTC id may fall on another day locally: 23:30 UTC on 4 March is 5 March on a device at
      // UTC+1, and that day is stored.
      platform::SystemTime local = platform::FileTimeToSystemTime(moment.Local());
      taken.days.insert(local.year * 10'000 + local.month * 100 + local.day);
    } else {
      taken.days.insert(DayNumber(id));
    }
  }
}

bool Overrides::Replaces(const std::string& uid, platform::FileTime key, int day,
                         bool allDay) const {
  auto found = m_taken.find(uid);
  if (found == m_taken.end()) {
    return false;
  }
  const Taken& taken = found->second;
  // The days of date-time ids count for all-day series alone; otherwise, moving one of two timed
  // occurrences on a day would drop both.
  return taken.starts.contains(key) || taken.dateDays.contains(day) ||
         (allDay && taken.days.contains(day));
}

const RangedOverride* Overrides::RangedFor(const std::string& uid, platform::FileTime key) const {
  auto found = m_taken.find(uid);
  if (found == m_taken.end() || found->second.ranged.empty()) {
    return nullptr;
  }
  // upper_bound finds the first override after `key`, so the one before it is the latest that has
  // begun. With overrides from 1 March and 1 May, 10 April gets the March one and 1 February gets
  // null. The pointer leads into m_taken and lives as long as this object.
  auto after = found->second.ranged.upper_bound(key);
  return after == found->second.ranged.begin() ? nullptr : &std::prev(after)->second;
}

bool Overrides::ReadWithSeries(icalcomponent* event) const {
  return IsRangedOverride(event) && m_series.contains(UidOf(event));
}

}  // namespace emulator
