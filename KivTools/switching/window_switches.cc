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
  if (ConfigFile::CanOpen(path)) {
    SwitchAutomatically(mode);  // the same steps: the settings, then the current mode
  }
}

void SwitchFromIndicator(int mode) {
  SwitchGuard guard;
  const std::u16string path = ModeFilePath(mode);
  if (!ConfigFile::CanOpen(path)) {
    // The hold ends all the same: a calendar hold would otherwise outlive
    // its appointment.
    WriteGlobalValue(keys::kSwitchOption, kHoldFree);
    return;
  }
  const std::u16string modeText = ToText(mode);
  RecordedSwitch change(
      SwitchTo(modeText, {{keys::kDefaultMode, modeText}, {keys::kSwitchOption, kHoldFree}}));
  if (!change.Begin()) {
    return;
  }
  change.Apply();
  change.WriteValues();
  NotifyModeChanged();
  change.End();
}

void ReapplyCurrentMode(ReapplyCaller caller) {
  SwitchGuard guard;
  const std::u16string current = ReadGlobalValue(keys::kDefaultMode);
  RecordedSwitch change(SwitchTo(current, {{keys::kDefaultMode, current}}));
  if (!change.Begin()) {
    return;
  }
  if (caller == ReapplyCaller::Dispatcher) {
    NotifyModeChanged();
    change.Apply();
    change.End();
    ScheduleNextWakeUp(EventLog());
    return;
  }
  change.Apply();
  change.WriteValues();
  change.End();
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
  const std::u16string modeText = ToText(mode);
  RecordedSwitch change(SwitchTo(modeText, {{keys::kSwitchOption, kHoldLock},
                                            {keys::kSwitchMode, current},
                                            {keys::kDefaultMode, modeText}}));
  if (!change.Begin()) {
    return false;
  }
  change.Wrote(WriteGlobalValues({{keys::kSwitchOption, kHoldLock}, {keys::kSwitchMode, current}}));
  change.Apply();
  change.WriteValues();
  NotifyModeChanged();
  change.End();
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
  if (ReadsAs(current) != ReadsAs(target) && ConfigFile::CanOpen(ModeFilePath(target))) {
    RecordedSwitch change(SwitchTo(target, {{keys::kDefaultMode, target}}));
    if (change.Begin()) {
      change.Apply();
      change.WriteValues();
      change.End();
    }
  }
  NotifyModeChanged();
  ScheduleNextWakeUp(EventLog());
}

}  // namespace kiv
