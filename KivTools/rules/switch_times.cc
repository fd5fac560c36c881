/*
 * Turns the stored switch times of a mode into entries and works out from them when the program
 * must wake next. SwitchTimesOf and ParseSwitchTimes give the entries as text, EntryTimeOfDay
 * decides which of them are real times, and IsEntryDue and NextEntryTime build on that answer. A
 * calendar boundary can then bring the time forward through EarlierOfBoundary, and WakeUpAfter
 * moves the result past the present second. No state is kept; the caller passes in the time.
 */
#include "KivTools/rules/switch_times.h"

#include <algorithm>

#include "common/text.h"

namespace kiv {

namespace {

using platform::FileTime;
using platform::SystemTime;

constexpr size_t kNone = std::u16string_view::npos;
constexpr size_t kDaysChars = 7;
constexpr size_t kTimeChars = 2;
// FileTime counts steps of 100 nanoseconds, ten million to the second.
constexpr FileTime kSecond = 10'000'000;
constexpr FileTime kMinute = 60 * kSecond;
constexpr FileTime kDay = 864'000'000'000;

// Needs from <= to. Longer text is cut, not refused: an hour "0830" becomes "08".
std::u16string Piece(std::u16string_view text, size_t from, size_t to, size_t limit) {
  return std::u16string(text.substr(from, std::min(to - from, limit)));
}

// Minute 615 of the day gives 10:15:05; the date and weekday stay those of `day`.
SystemTime AtMinuteOfDay(const SystemTime& day, int minuteOfDay) {
  SystemTime time = AtWakeUpSecond(day);
  time.hour = minuteOfDay / 60;
  time.minute = minuteOfDay % 60;
  return time;
}

bool IsRealDate(const SystemTime& time) {
  if (time.year < 1601 || time.year > 9999 || time.milliseconds < 0 || time.milliseconds > 999) {
    return false;
  }
  // A date that does not exist, such as 30 February, cannot come back unchanged from the
  // conversion. The weekday is left out of the comparison, so a wrong one does not make a date
  // unreal.
  const SystemTime back = platform::FileTimeToSystemTime(platform::SystemTimeToFileTime(time));
  return back.year == time.year && back.month == time.month && back.day == time.day &&
         back.hour == time.hour && back.minute == time.minute && back.second == time.second;
}

FileTime ToWholeSecond(const SystemTime& time) {
  SystemTime whole = time;
  whole.milliseconds = 0;
  return platform::SystemTimeToFileTime(whole);
}

}  // namespace

bool NamesWeekday(std::u16string_view days, int dayOfWeek) {
  return std::any_of(days.begin(), days.end(), [&](char16_t c) {
    // A character reads as its digit, anything else as 0; 7 and 0 are both
    // Sunday.
    const int day = c >= u'0' && c <= u'9' ? c - u'0' : 0;
    return (day == 7 ? 0 : day) == dayOfWeek;
  });
}

SystemTime AtWakeUpSecond(SystemTime time) {
  time.second = kWakeUpSecond;
  time.milliseconds = 0;
  return time;
}

std::vector<SwitchTimeEntry> ParseSwitchTimes(std::u16string_view text) {
  std::vector<SwitchTimeEntry> entries;
  const size_t colon = text.find(u':');
  if (colon == kNone || colon + 2 > text.size() || text.find(u'>', colon + 2) == kNone) {
    return entries;
  }
  // Skips the colon and the blank after it, so the first entry begins right at its days.
  size_t position = colon + 2;
  while (entries.size() < kMaxSwitchTimeEntries) {
    const size_t slash = text.find(u'/', position);
    if (slash == kNone) {
      break;
    }
    // Each separator is searched through the rest of the text, not only up
    // to this piece's "/"; one that is missing empties the fields from it on.
    SwitchTimeEntry entry;
    size_t next = slash + 1;
    const size_t daysEnd = text.find(u':', position);
    const size_t hourEnd = daysEnd == kNone ? kNone : text.find(u':', daysEnd + 1);
    // With "1:08/2:09:30/" the first entry takes its second colon from the next piece: days "1",
    // hour "08", minute "09", and reading goes on after the last "/". Two pieces have become one
    // entry.
    const size_t minuteEnd = hourEnd == kNone ? kNone : text.find(u'/', hourEnd + 1);
    if (daysEnd != kNone) {
      entry.days = Piece(text, position, daysEnd, kDaysChars);
    }
    if (hourEnd != kNone) {
      entry.hour = Piece(text, daysEnd + 1, hourEnd, kTimeChars);
    }
    if (minuteEnd != kNone) {
      entry.minute = Piece(text, hourEnd + 1, minuteEnd, kTimeChars);
      next = minuteEnd + 1;
    }
    entries.push_back(std::move(entry));
    position = next;
  }
  return entries;
}

std::optional<TimeOfDay> EntryTimeOfDay(const SwitchTimeEntry& entry) {
  // Text without digits reads as 0; only a time that cannot exist is refused.
  const int hour = ReadsAs(entry.hour);
  const int minute = ReadsAs(entry.minute);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return std::nullopt;
  }
  return TimeOfDay{hour, minute};
}

bool IsEntryDue(const SwitchTimeEntry& entry, const SystemTime& now) {
  std::optional<TimeOfDay> time = EntryTimeOfDay(entry);
  return time && time->hour == now.hour && time->minute == now.minute &&
         NamesWeekday(entry.days, now.dayOfWeek);
}

// Compares minutes of the day. At 10:15 (615) with entries at 08:00 (480) and 12:30 (750), the
// result is 12:30:05 today; at 13:00 it is 08:00:05 tomorrow. An entry of the present minute does
// not count as later today.
SystemTime NextEntryTime(const SystemTime& now, std::span<const SwitchTimeEntry> entries) {
  const int nowMinute = now.hour * 60 + now.minute;
  std::optional<int> laterToday;
  std::optional<int> earliest;
  for (const SwitchTimeEntry& entry : entries) {
    std::optional<TimeOfDay> time = EntryTimeOfDay(entry);
    if (!time) {
      continue;
    }
    const int minute = time->hour * 60 + time->minute;
    if (minute > nowMinute && (!laterToday || minute < *laterToday)) {
      laterToday = minute;
    }
    if (!earliest || minute < *earliest) {
      earliest = minute;
    }
  }
  if (laterToday) {
    return AtMinuteOfDay(now, *laterToday);
  }
  // Real time arithmetic: tomorrow may lie in another month or year.
  const SystemTime today = AtMinuteOfDay(now, earliest.value_or(nowMinute));
  return platform::FileTimeToSystemTime(platform::SystemTimeToFileTime(today) + kDay);
}

SystemTime EarlierOfBoundary(const SystemTime& byEntries, const std::optional<SystemTime>& boundary,
                             const SystemTime& now) {
  if (!boundary || !IsRealDate(*boundary)) {
    return byEntries;
  }
  const FileTime at = platform::SystemTimeToFileTime(*boundary);
  // Now is cut to its whole second so that a boundary in this very second is not taken for past.
  // At equal times the entry's time is returned.
  if (at < ToWholeSecond(now) || at >= platform::SystemTimeToFileTime(byEntries)) {
    return byEntries;
  }
  return *boundary;
}

// When now is 10:15:05 and 10:15 is wanted, the two are equal, so the result is 10:16:05. When now
// is 10:15:03 and 10:14 is wanted, second 5 of the present minute is still ahead and 10:15:05 is
// returned.
SystemTime WakeUpAfter(const SystemTime& wanted, const SystemTime& now) {
  const FileTime nowSecond = ToWholeSecond(now);
  const SystemTime atSecond5 = AtWakeUpSecond(wanted);
  if (platform::SystemTimeToFileTime(atSecond5) > nowSecond) {
    return atSecond5;
  }
  FileTime next = platform::SystemTimeToFileTime(AtWakeUpSecond(now));
  if (next <= nowSecond) {
    next += kMinute;
  }
  return platform::FileTimeToSystemTime(next);
}

std::vector<SwitchTimeEntry> SwitchTimesOf(std::u16string_view value) {
  if (value.empty()) {
    return {};
  }
  // Puts the value back into the tagged form the parser expects, which looks for the colon and the
  // closing ">".
  return ParseSwitchTimes(u"<Switch Time : " + std::u16string(value) + u">");
}

size_t StoredSwitchTimeCount(std::u16string_view value) {
  // Counts the slashes without parsing, so the result can exceed kMaxSwitchTimeEntries and differ
  // from the number of parsed entries.
  return static_cast<size_t>(std::count(value.begin(), value.end(), u'/'));
}

}  // namespace kiv
