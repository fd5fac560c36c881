// Runs a kivdevice command as a process of its own, for the work that
// cannot share the daemon's process: a preview switches its process to a
// copy of the device, and an import may ask for more than the daemon can
// give (it keeps to its own bounds). The child is waited for by its pid
// alone.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulator/app/commands.h"

namespace emulator {

using cli::CommandOutput;

// Runs one command (the words after "kivdevice").
using CommandRunner = std::function<CommandOutput(const std::vector<std::string>& args)>;

// exe: the kivdevice program; root: the device folder. A command still
// running after wallLimit is ended, with every process it started.
CommandRunner KivdeviceRunner(std::filesystem::path exe, std::filesystem::path root,
                              std::chrono::seconds wallLimit = std::chrono::hours(24));

// While one lives, every command that runs and every one started is
// ended at once: the server is stopping and its workers must not wait.
class CommandsStopping {
 public:
  CommandsStopping();
  ~CommandsStopping();
  CommandsStopping(const CommandsStopping&) = delete;
  CommandsStopping& operator=(const CommandsStopping&) = delete;
};

// The output that a command may give the page; more is cut.
inline constexpr size_t kMaxCommandOutput = 4 << 20;

}  // namespace emulator
