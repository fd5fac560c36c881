// The weekly switch times of a mode: "days:hour:minute/" entries of its
// "Switch Time" value, when one is due, and when the next one comes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace kiv {

// One piece "days:hour:minute/" of a mode's "Switch Time" value, as text.
struct SwitchTimeEntry {
  std::u16string days;    // weekday digits, 1 Monday ... 7 (or 0) Sunday; at most 7
  std::u16string hour;    // at most 2 characters
  std::u16string minute;  // at most 2 characters

  bool operator==(const SwitchTimeEntry&) const = default;
};

inline constexpr size_t kMaxSwitchTimeEntries = 7;
// Every wake-up and every due check happens at this second of a minute.
inline constexpr int kWakeUpSecond = 5;

// taggedLine: "<Switch Time : %s>" filled with the stored value. At most
// seven entries; text after the last "/" is ignored.
std::vector<SwitchTimeEntry> ParseSwitchTimes(std::u16string_view taggedLine);

struct TimeOfDay {
  int hour = 0;
  int minute = 0;

  bool operator==(const TimeOfDay&) const = default;
};

// None unless hour and minute are digits forming a real time of day: such
// an entry never switches and never wakes the program.
std::optional<TimeOfDay> EntryTimeOfDay(const SwitchTimeEntry& entry);

// The time at second 5 of its minute, milliseconds 0.
platform::SystemTime AtWakeUpSecond(platform::SystemTime time);

// Whether the entry names this weekday and this hour and minute.
bool IsEntryDue(const SwitchTimeEntry& entry, const platform::SystemTime& now);
// Whether a weekday (0 Sunday ... 6 Saturday) is among the entry's days.
bool NamesWeekday(std::u16string_view days, int dayOfWeek);

// The next entry time after this minute today, else the earliest entry time
// tomorrow (this very minute tomorrow without any); second 5. Weekdays are
// not looked at.
platform::SystemTime NextEntryTime(const platform::SystemTime& now,
                                   std::span<const SwitchTimeEntry> entries);

// The earlier of the two, ignoring a boundary that is no real date or lies
// before now.
platform::SystemTime EarlierOfBoundary(const platform::SystemTime& byEntries,
                                       const std::optional<platform::SystemTime>& boundary,
                                       const platform::SystemTime& now);

// The wanted time at second 5, moved to the first second 5 of a minute
// after now when it is not later than now's second: a wake-up never fires
// again in the second that asked for it.
platform::SystemTime WakeUpAfter(const platform::SystemTime& wanted,
                                 const platform::SystemTime& now);

// The stored value's entries, as ParseSwitchTimes reads them.
std::vector<SwitchTimeEntry> SwitchTimesOf(std::u16string_view value);

// How many entries the value holds, also those past the seventh that are
// never read.
size_t StoredSwitchTimeCount(std::u16string_view value);

}  // namespace kiv
