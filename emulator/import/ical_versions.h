// Which of a calendar's events stand, and what each override (an event
// with a RECURRENCE-ID) takes from the series of its UID.
#pragma once

#include <libical/ical.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "emulator/import/ical_time.h"

namespace emulator {

struct StandingEvents {
  std::vector<icalcomponent*> events;  // in file order
  int superseded = 0;                  // older versions left out
};

// Of several events with one UID and RECURRENCE-ID (a file that holds an
// event as first sent and as changed), the one with the highest SEQUENCE,
// else the latest DTSTAMP, else the last in the file.
StandingEvents LatestVersions(const std::vector<icalcomponent*>& events);

// An override with RANGE=THISANDFUTURE: every occurrence of its series
// from its RECURRENCE-ID on takes its details, moved as it moved.
struct RangedOverride {
  icalcomponent* event = nullptr;
  int64_t shift = 0;  // seconds from the RECURRENCE-ID to its DTSTART
  int64_t duration = 0;
};

class Overrides {
 public:
  explicit Overrides(const std::vector<icalcomponent*>& events);

  // Whether an occurrence of the series `uid` that starts at `key` (local
  // device time) on `day` (YYYYMMDD) is replaced by an override. An
  // all-day series is matched by the day, whatever the time beside it.
  bool Replaces(const std::string& uid, platform::FileTime key, int day, bool allDay) const;

  // The ranged override that governs the occurrence at `key`, or null.
  const RangedOverride* RangedFor(const std::string& uid, platform::FileTime key) const;

  // Whether a ranged override is read through its series rather than on
  // its own: it is, when the file holds the series.
  bool ReadWithSeries(icalcomponent* event) const;

 private:
  struct Taken {
    std::set<platform::FileTime> starts;
    std::set<int> days;      // of date-time ids, as their own clocks show them
    std::set<int> dateDays;  // of date ids
    std::map<platform::FileTime, RangedOverride> ranged;  // by RECURRENCE-ID
  };
  std::map<std::string, Taken> m_taken;
  std::set<std::string> m_series;
};

// Whether an event is an override, and then whether of one or more occurrences.
bool IsOverride(icalcomponent* event);
bool IsRangedOverride(icalcomponent* event);

}  // namespace emulator
