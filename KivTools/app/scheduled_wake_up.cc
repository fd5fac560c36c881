#include "KivTools/app/scheduled_wake_up.h"

#include "KivTools/app/wake_device.h"
#include "KivTools/config/event_log.h"
#include "KivTools/config/global_config.h"
#include "KivTools/switching/calendar_switch.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/time_switch.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/switch_hold.h"
#include "common/text.h"

namespace kiv {

void EndLockHold() {
  // A switch like any other: another start must neither come between its
  // record and its end nor take its record for one cut short.
  SwitchGuard guard;
  WriteGlobalValue(keys::kSwitchOption, kHoldFree);
  const std::u16string target = ReadGlobalValue(keys::kSwitchMode);
  const std::u16string targetPath = ModeFilePath(target);
  // "-1" (nothing recorded) or a deleted mode must not become the current
  // mode: the device would be left without one.
  if (ConfigFile::CanOpen(targetPath)) {
    RecordedSwitch change(SwitchTo(target, {{keys::kDefaultMode, target}}));
    if (change.Begin()) {
      change.Apply();
      change.WriteValues();
      change.End();
    }
  }
  NotifyModeChanged();
}

void RunScheduledWakeUp() {
  WakeDevice();
  // Under the lock hold no wake-up is registered but the lock's own: this
  // start is its end.
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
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
