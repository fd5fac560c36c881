/*
 * Carries out the mode switches made by hand and keeps the lock hold. Each switch takes a
 * SwitchGuard before it touches the stored values and keeps it until it returns. The switches
 * share three global values: the current mode, the hold and the mode to return to after a lock.
 * BeginLock fills the last one and StopLock reads it back.
 */
#include "KivTools/switching/window_switches.h"

#include "KivTools/config/event_log.h"
#include "KivTools/config/global_config.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/time_switch.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/run_at_time.h"

namespace kiv {

namespace {

// A FileTime counts units of 100 nanoseconds: 60 seconds of 10,000,000 units each make
// 600,000,000.
constexpr platform::FileTime kFileTimePerMinute = 600'000'000;
constexpr platform::FileTime kFileTimePerHour = 36'000'000'000;

}  // namespace

bool IsLockHeld() {
  return HoldsLock(ReadGlobalValue(keys::kSwitchOption));
}

void SwitchFromMenu(int mode) {
  SwitchGuard guard;
  const std::u16string path = ModeFilePath(mode);
  // Opening only tests that the mode's file is there; the temporary is gone before ApplyModeFile
  // gets the path.
  if (!ConfigFile().Open(path)) {
    return;
  }
  ApplyModeFile(path);
  WriteGlobalValue(keys::kDefaultMode, mode);
  NotifyModeChanged();
}

void SwitchFromIndicator(int mode) {
  SwitchGuard guard;
  const std::u16string path = ModeFilePath(mode);
  if (!ConfigFile().Open(path)) {
    // The hold ends all the same: a calendar hold would otherwise outlive
    // its appointment.
    WriteGlobalValue(keys::kSwitchOption, kHoldFree);
    return;
  }
  ApplyModeFile(path);
  const std::u16string modeText = ToText(mode);
  WriteGlobalValues({{keys::kDefaultMode, modeText}, {keys::kSwitchOption, kHoldFree}});
  NotifyModeChanged();
}

void ReapplyCurrentMode(ReapplyCaller caller) {
  SwitchGuard guard;
  const std::u16string current = ReadGlobalValue(keys::kDefaultMode);
  // The dispatcher's order differs: windows are told before the mode is applied, and the current
  // mode is not written back.
  if (caller == ReapplyCaller::Dispatcher) {
    NotifyModeChanged();
    ApplyModeFile(ModeFilePath(current));
    ScheduleNextWakeUp(EventLog());
    return;
  }
  ApplyModeFile(ModeFilePath(current));
  WriteGlobalValue(keys::kDefaultMode, current);
  ScheduleNextWakeUp(EventLog());
  NotifyModeChanged();
}

platform::SystemTime LockEnd(const platform::SystemTime& now, LockDuration duration) {
  // Adding in file time carries over midnight: 23:30 plus 1 hour 45 minutes gives 01:15 on the
  // next day.
  platform::FileTime end = platform::SystemTimeToFileTime(now) +
                           static_cast<platform::FileTime>(duration.hours) * kFileTimePerHour +
                           static_cast<platform::FileTime>(duration.minutes) * kFileTimePerMinute;
  return platform::FileTimeToSystemTime(end);
}

bool BeginLock(int mode, LockDuration duration) {
  // A lock of no length would ask to be woken in the very second it began.
  if (duration.hours <= 0 && duration.minutes <= 0) {
    return false;
  }
  SwitchGuard guard;
  const std::u16string current = ReadGlobalValue(keys::kDefaultMode);
  // Saved before the current mode is overwritten below: locking mode 5 while 2 is current stores 2
  // here, and StopLock goes back to 2.
  WriteGlobalValues({{keys::kSwitchOption, kHoldLock}, {keys::kSwitchMode, current}});
  ApplyModeFile(ModeFilePath(mode));
  WriteGlobalValue(keys::kDefaultMode, mode);
  NotifyModeChanged();
  // The clock is read after the switch, so the time spent applying the mode does not shorten the
  // lock.
  platform::CeRunAppAtTime(platform::GetModuleFileName(),
                           LockEnd(platform::GetLocalTime(), duration));
  return true;
}

void StopLock() {
  SwitchGuard guard;
  const std::u16string current = ReadGlobalValue(keys::kDefaultMode);
  WriteGlobalValue(keys::kSwitchOption, kHoldFree);
  const std::u16string target = ReadGlobalValue(keys::kSwitchMode);
  // A mode deleted during the lock must not become the current mode.
  if (ReadsAs(current) != ReadsAs(target) && ConfigFile().Open(ModeFilePath(target))) {
    ApplyModeFile(ModeFilePath(target));
    WriteGlobalValue(keys::kDefaultMode, target);
  }
  // Reached also when no mode was applied, since the hold has ended in either case.
  NotifyModeChanged();
  ScheduleNextWakeUp(EventLog());
}

}  // namespace kiv
