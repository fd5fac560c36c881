#include "KivTools/app/scheduled_wake_up.h"

#include "KivTools/app/switch_state.h"
#include "KivTools/app/switching_core.h"
#include "KivTools/app/wake_device.h"
#include "KivTools/config/event_log.h"
#include "KivTools/switching/calendar_switch.h"
#include "KivTools/switching/time_switch.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/text.h"

namespace kiv {

namespace {

void WriteGlobalValue(std::u16string_view key, std::u16string_view value) {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  global.SetValue(key, value);
  global.Save();
}

}  // namespace

void EndLockHold() {
  WriteGlobalValue(keys::kSwitchOption, kHoldFree);
  const std::u16string target = ReadGlobalValue(keys::kSwitchMode);
  const std::u16string targetPath = ModeFilePath(target);
  // "-1" (nothing recorded) or a deleted mode must not become the current
  // mode: the device would be left without one.
  if (ConfigFile().Open(targetPath)) {
    ApplyModeFile(targetPath);
    WriteGlobalValue(keys::kDefaultMode, target);
  }
  NotifyModeChanged();
}

void RunScheduledWakeUp() {
  WakeDevice();
  // Under the lock hold no wake-up is registered but the lock's own: this
  // start is its end.
  if (ReadsAs(ReadGlobalValue(keys::kSwitchOption)) == ReadsAs(kHoldLock)) {
    EndLockHold();
  }
  {
    CalendarConnection calendar;
    CheckCalendarSwitch(calendar);
  }
  CheckTimeSwitch();
  ScheduleNextWakeUp(EventLog());
}

}  // namespace kiv
