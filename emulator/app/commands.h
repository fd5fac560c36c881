// The table of kivdevice's commands: name, help text and handler. It lives
// above the commands, the web screen and the daemon, which it wires together.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

struct CommandOutput {
  int exitCode = 0;
  std::string out;
  std::string err;
  bool stopped = false;  // a command's process ended by its runner
};

// Runs one command (the words after "kivdevice") on the device at root as
// the command line would: its output, its error line and its exit code. The
// web screen runs them so, in the daemon's own process.
CommandOutput RunCommand(const std::vector<std::string>& words, const std::filesystem::path& root,
                         const std::filesystem::path& programDir);

// Runs the device in the foreground, with its web screen when asked.
int StartCommand(const Invocation& invocation, std::ostream& out);

}  // namespace emulator::cli
