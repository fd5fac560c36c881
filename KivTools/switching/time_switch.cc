/*
 * Decides at a wake-up which mode is due in the current minute, and asks the system to start this
 * program again at the next moment worth checking. CheckTimeSwitch does the first and
 * ScheduleNextWakeUp the second. Neither keeps anything in memory between calls: entries, hold and
 * current mode are read from the files each time.
 */
#include "KivTools/switching/time_switch.h"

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

using platform::SystemTime;

constexpr std::u16string_view kSwitchTimeKey = u"Switch Time";

std::vector<SwitchTimeEntry> ModeSwitchTimes(int mode) {
  ConfigFile modeFile;
  if (!modeFile.Open(ModeFilePath(mode))) {
    return {};
  }
  return SwitchTimesOf(modeFile.GetValue(kSwitchTimeKey));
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

// Time switching can be turned off for the whole program or by the current mode. Just the text 0
// counts as off, so a missing key, or a DefaultMode that names no mode file, leaves it on.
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
  // NextEntryTime does not look at weekdays, so the program may wake on a day when the entry is
  // not due; FindDueMode then finds nothing and no switch follows.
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
  // The clock is read again because the calendar search takes time; a moment that passed meanwhile
  // is moved to a later minute.
  platform::CeRunAppAtTime(platform::GetModuleFileName(),
                           WakeUpAfter(next, platform::GetLocalTime()));
}

}  // namespace kiv
