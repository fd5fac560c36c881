#include "KivTools/app/dispatcher.h"

#include <string_view>

#include "KivTools/app/background_window.h"
#include "KivTools/app/scheduled_wake_up.h"
#include "KivTools/config/data_files.h"
#include "KivTools/config/event_log.h"
#include "KivTools/config/global_config.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/time_switch.h"
#include "KivTools/switching/window_switches.h"
#include "KivTools/ui/lock_screen.h"
#include "KivTools/ui/mode_indicator.h"
#include "KivTools/ui/mode_menu.h"
#include "KivTools/ui/tools_window.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/run_at_time.h"

namespace kiv {

namespace {

struct Word {
  std::u16string_view text;
  Command command;
};

// SetMode is absent because it needs a second word. A word added here also needs a case in
// Dispatch.
constexpr Word kOneWordCommands[] = {
    {u"Menu", Command::Menu},
    {u"Lock", Command::Lock},
    {u"Tools", Command::Tools},
    {u"AppRunAtTime", Command::AppRunAtTime},
    {u"ReSchedule", Command::ReSchedule},
    {u"EnableAutoSwitch", Command::EnableAutoSwitch},
    {u"DisableAutoSwitch", Command::DisableAutoSwitch},
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::u16string> words) {
  if (words.empty()) {
    return {Command::Indicator};
  }
  if (words.size() == 1) {
    for (const Word& word : kOneWordCommands) {
      if (words[0] == word.text) {
        return {word.command};
      }
    }
  }
  if (words.size() == 2 && words[0] == u"SetMode") {
    return {Command::SetMode, ReadsAs(words[1])};
  }
  // Unknown words, a lone "SetMode" or "Menu" with an extra word end here as Command::Nothing.
  // Such a start still restores the data files and may become the background window.
  return {};
}

void SetAutoSwitch(AutoSwitch autoSwitch) {
  const std::u16string_view value = autoSwitch == AutoSwitch::Allowed ? u"1" : u"0";
  WriteGlobalValues({{keys::kSwitchCalendar, value}, {keys::kSwitchTime, value}});
}

void RunTools() {
  RunToolsWindow();
  // Closing the tools window makes every edit of the current mode take
  // effect, unless the lock screen holds the mode.
  if (!IsLockHeld()) {
    ReapplyCurrentMode(ReapplyCaller::Dispatcher);
  }
}

void Dispatch(const CommandLine& command) {
  switch (command.command) {
    case Command::EnableAutoSwitch:
      SetAutoSwitch(AutoSwitch::Allowed);
      break;
    case Command::DisableAutoSwitch:
      SetAutoSwitch(AutoSwitch::Forbidden);
      break;
    case Command::SetMode:
      SetModeByHand(command.mode);
      break;
    case Command::AppRunAtTime:
      RunScheduledWakeUp();
      break;
    case Command::ReSchedule:
      // Only registers the next wake-up, whereas AppRunAtTime first checks the calendar and time
      // rules and then registers it.
      ScheduleNextWakeUp(EventLog());
      break;
    case Command::Indicator:
      RunModeIndicator();
      break;
    case Command::Menu:
      RunModeMenu();
      break;
    case Command::Lock:
      OpenLockScreen();
      break;
    case Command::Tools:
      RunTools();
      break;
    case Command::Nothing:
      break;
  }
}

namespace {

// A scheduled start has had its request removed: one a minute on stands
// for the next until this start registers it, so that a kill in between
// does not end automatic switching. The lock screen's request is its own.
void RegisterProvisionalWakeUp() {
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
    return;
  }
  // FileTime counts units of 100 ns, so 600,000,000 of them make 60 seconds: a start at 07:59:30
  // registers 08:00:30.
  constexpr platform::FileTime kMinute = 600'000'000;
  const platform::FileTime now = platform::SystemTimeToFileTime(platform::GetLocalTime());
  platform::CeRunAppAtTime(platform::GetModuleFileName(),
                           platform::FileTimeToSystemTime(now + kMinute));
}

}  // namespace

int RunKivTools(std::span<const std::u16string> words) {
  const CommandLine command = ParseCommandLine(words);
  if (command.command == Command::AppRunAtTime) {
    RegisterProvisionalWakeUp();
  }
  CreateDataFiles();
  // Runs before Dispatch so that a switch cut short in an earlier start is finished before this
  // command can begin another.
  CompleteRecordedSwitch();
  Dispatch(command);
  // When this process becomes the background window, the call returns only once that window is
  // closed, so the exit code can come long after the command is done.
  EnsureBackgroundWindow();
  return AnySwitchFailed() ? 1 : 0;
}

}  // namespace kiv
