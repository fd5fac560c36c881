// The commands of kivdevice by name, for its command line and for the web
// screen, which runs them in the daemon's own process.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/cli/command.h"

namespace emulator::cli {

using Command = int (*)(const Invocation&, std::ostream&);

// Null for a name that is no command.
Command FindCommand(std::string_view name);

struct CommandOutput {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// Runs one command (the words after "kivdevice") on the device at root as
// the command line would: its output, its error line and its exit code.
CommandOutput RunCommand(const std::vector<std::string>& words, const std::filesystem::path& root,
                         const std::filesystem::path& programDir);

}  // namespace emulator::cli
