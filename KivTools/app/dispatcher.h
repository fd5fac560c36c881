// The entry of every KivTools process: restore the data files, then do what
// the command words ask.
#pragma once

#include <span>
#include <string>

namespace kiv {

enum class Command {
  Nothing,
  Indicator,
  Menu,
  Lock,
  Tools,
  AppRunAtTime,
  ReSchedule,
  EnableAutoSwitch,
  DisableAutoSwitch,
  SetMode,
};

struct CommandLine {
  Command command = Command::Nothing;
  int mode = 0;  // SetMode's number; text that is no number reads as 0

  bool operator==(const CommandLine&) const = default;
};

// Words compare exactly; one-word forms need exactly one word, "SetMode"
// exactly two.
CommandLine ParseCommandLine(std::span<const std::u16string> words);

enum class AutoSwitch { Forbidden, Allowed };

// Sets SwitchCalendar and SwitchTime of the global configuration file.
void SetAutoSwitch(AutoSwitch autoSwitch);

// "Tools": the tools window, then the current mode applied again outside a
// lock hold.
void RunTools();

void Dispatch(const CommandLine& command);

// words: the command line split, without the program path. 0, or 1 when a
// switch could not write everything (its next start completes it).
int RunKivTools(std::span<const std::u16string> words);

}  // namespace kiv
