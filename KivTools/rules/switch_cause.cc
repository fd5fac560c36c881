#include "KivTools/rules/switch_cause.h"

#include "common/text.h"

namespace kiv {

std::string_view CauseName(SwitchCause cause) {
  switch (cause) {
    case SwitchCause::ByHand:
      return "by hand";
    case SwitchCause::TimeEntry:
      return "time entry";
    case SwitchCause::CalendarStart:
      return "calendar start";
    case SwitchCause::CalendarEnd:
      return "calendar end";
    case SwitchCause::Cell:
      return "cell";
    case SwitchCause::Lock:
      return "lock";
    case SwitchCause::LockEnd:
      return "lock end";
    case SwitchCause::CallEnd:
      return "call end";
  }
  return "by hand";
}

Trigger TriggerOf(std::u16string_view program, const std::vector<std::u16string>& words) {
  if (ToLower(program).ends_with(u"kivwakeup.exe")) {
    return Trigger::Cell;
  }
  // The command words are compared exactly, as the dispatcher does.
  if (words.size() == 1 && words[0] == u"AppRunAtTime") {
    return Trigger::Scheduled;
  }
  if (words.size() == 1 && words[0] == u"Lock") {
    return Trigger::LockScreen;
  }
  return Trigger::ByHand;
}

SwitchCause CauseOfSwitch(Trigger trigger, Hold before, Hold after) {
  // A hold that ends or begins names the switch, whatever started it: the
  // lock screen's own stop, a scheduled end, a mode menu that locks.
  if (before == Hold::Lock && after != Hold::Lock) {
    return SwitchCause::LockEnd;
  }
  if (after == Hold::Lock) {
    return SwitchCause::Lock;
  }
  switch (trigger) {
    case Trigger::Cell:
      return SwitchCause::Cell;
    case Trigger::CallEnd:
      return SwitchCause::CallEnd;
    case Trigger::ByHand:
    case Trigger::LockScreen:
      return SwitchCause::ByHand;
    case Trigger::Scheduled:
      break;
  }
  if (after == Hold::Calendar) {
    return SwitchCause::CalendarStart;
  }
  if (before == Hold::Calendar) {
    return SwitchCause::CalendarEnd;
  }
  return SwitchCause::TimeEntry;
}

}  // namespace kiv
