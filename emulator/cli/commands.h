// The table of kivdevice's commands: name, help text and handler.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "emulator/cli/command.h"

namespace emulator::cli {

using CommandHandler = int (*)(const Invocation& invocation, std::ostream& out);

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
  // Its entry in the help: the usage lines, then what it does.
  std::string_view usage;
};

// In the order the help lists them.
std::span<const CommandEntry> Commands();
// None for a name that is no command.
const CommandEntry* FindCommand(std::string_view name);

// The usage of kivdevice and every command's entry.
void PrintHelp(std::ostream& out);

}  // namespace emulator::cli
