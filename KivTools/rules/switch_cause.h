// Why a switch of mode happened: what started the program that made it and
// how the hold changed with it. The preview names each switch it sees with
// it, and the explanation of the current mode names the last one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KivTools/rules/switch_state.h"

namespace kiv {

enum class SwitchCause {
  ByHand,         // a command word, the mode menu, the indicator, the tools window
  TimeEntry,      // a weekly switch time
  CalendarStart,  // an appointment began
  CalendarEnd,    // an appointment ended
  Cell,           // the phone entered a listed cell
  Lock,           // the lock screen began to hold a mode
  LockEnd,        // the lock screen's time ran out, or it was stopped
  CallEnd,        // a call ended during which a mode was chosen, or a missed one
};

// "by hand", "time entry", "calendar start", "calendar end", "cell",
// "lock", "lock end", "call end".
std::string_view CauseName(SwitchCause cause);

// What made a program switch.
enum class Trigger {
  Scheduled,   // KivTools started at its run-at-time request ("AppRunAtTime")
  ByHand,      // KivTools started by a person or a link with another word
  LockScreen,  // KivTools started with "Lock"
  Cell,        // the serving cell: the wake-up helper's radio restart, a cell report
  CallEnd,     // the background window at the end of a call
};

// The trigger of a start of a program of the install folder with these
// command-line words (the program's path first is not among them).
Trigger TriggerOf(std::u16string_view program, const std::vector<std::u16string>& words);

// The cause of a switch made by that trigger, the hold before and after.
SwitchCause CauseOfSwitch(Trigger trigger, Hold before, Hold after);

}  // namespace kiv
