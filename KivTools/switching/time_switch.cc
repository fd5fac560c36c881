#include "KivTools/switching/time_switch.h"

#include <algorithm>

#include "KivTools/config/event_log.h"
#include "KivTools/config/global_config.h"
#include "KivTools/switching/calendar_switch.h"
#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/run_at_time.h"

namespace kiv {

namespace {

using platform::FileTime;
using platform::SystemTime;

constexpr size_t kNone = std::u16string_view::npos;
constexpr size_t kDaysChars = 7;
constexpr size_t kTimeChars = 2;
constexpr FileTime kSecond = 10'000'000;
constexpr FileTime kMinute = 60 * kSecond;
constexpr FileTime kDay = 864'000'000'000;
constexpr std::u16string_view kSwitchTimeKey = u"Switch Time";

std::u16string Piece(std::u16string_view text, size_t from, size_t to, size_t limit) {
  return std::u16string(text.substr(from, std::min(to - from, limit)));
}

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
  const SystemTime back = platform::FileTimeToSystemTime(platform::SystemTimeToFileTime(time));
  return back.year == time.year && back.month == time.month && back.day == time.day &&
         back.hour == time.hour && back.minute == time.minute && back.second == time.second;
}

FileTime ToWholeSecond(const SystemTime& time) {
  SystemTime whole = time;
  whole.milliseconds = 0;
  return platform::SystemTimeToFileTime(whole);
}

std::vector<SwitchTimeEntry> ModeSwitchTimes(int mode) {
  ConfigFile modeFile;
  if (!modeFile.Open(ModeFilePath(mode))) {
    return {};
  }
  const std::u16string value = modeFile.GetValue(kSwitchTimeKey);
  if (value.empty()) {
    return {};
  }
  return ParseSwitchTimes(u"<Switch Time : " + value + u">");
}

// The lowest mode with an entry due at this minute; its first due entry.
std::optional<int> FindDueMode(const SystemTime& now) {
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    for (const SwitchTimeEntry& entry : ModeSwitchTimes(mode)) {
      if (IsEntryDue(entry, now)) {
        return mode;
      }
    }
  }
  return std::nullopt;
}

bool TimeSwitchingOff() {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  if (global.GetValue(keys::kSwitchTime) == u"0") {
    return true;
  }
  ConfigFile current;
  current.Open(ModeFilePath(global.GetValue(keys::kDefaultMode)));
  return current.GetValue(keys::kSwitchTime) == u"0";
}

void LogStep(const EventLog& log, std::u16string_view step) {
  log.Append(u"\n" + LogTimeStamp(platform::GetLocalTime()) + u"\n\t- " + std::u16string(step));
}

std::optional<SystemTime> NextCalendarBoundary() {
  CalendarConnection calendar;
  std::optional<CalendarBoundary> boundary =
      FindCalendarBoundary(calendar, StartsOnly::No, BoundaryForm::Scheduling);
  if (!boundary) {
    return std::nullopt;
  }
  return boundary->time;
}

}  // namespace

std::vector<SwitchTimeEntry> ParseSwitchTimes(std::u16string_view text) {
  std::vector<SwitchTimeEntry> entries;
  const size_t colon = text.find(u':');
  if (colon == kNone || colon + 2 > text.size() || text.find(u'>', colon + 2) == kNone) {
    return entries;
  }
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
  if (at < ToWholeSecond(now) || at >= platform::SystemTimeToFileTime(byEntries)) {
    return byEntries;
  }
  return *boundary;
}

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

void CheckTimeSwitch() {
  const SystemTime now = AtWakeUpSecond(platform::GetLocalTime());
  if (TimeSwitchingOff()) {
    return;
  }
  std::optional<int> due = FindDueMode(now);
  if (!due) {
    return;
  }
  const std::u16string hold = ReadGlobalValue(keys::kSwitchOption);
  if (HoldsCalendar(hold) || HoldsLock(hold)) {
    RecordSwitchTarget(*due);
  } else {
    SwitchAutomatically(*due);
  }
}

SystemTime ComputeNextSwitchTime(const EventLog& log) {
  const SystemTime now = platform::GetLocalTime();
  std::vector<SwitchTimeEntry> entries;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    std::vector<SwitchTimeEntry> ofMode = ModeSwitchTimes(mode);
    entries.insert(entries.end(), ofMode.begin(), ofMode.end());
  }
  const SystemTime byEntries = NextEntryTime(now, entries);
  LogStep(log, u"Check Next Time Switch Done");
  const std::optional<SystemTime> boundary = NextCalendarBoundary();
  LogStep(log, u"Check Next Calendar Switch Done");
  return EarlierOfBoundary(byEntries, boundary, now);
}

void ScheduleNextWakeUp(const EventLog& log) {
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
    return;
  }
  const SystemTime next = ComputeNextSwitchTime(log);
  platform::CeRunAppAtTime(platform::GetModuleFileName(),
                           WakeUpAfter(next, platform::GetLocalTime()));
}

}  // namespace kiv
