// Runs a kivdevice command as a process of its own, for the work that
// cannot share the daemon's process: a preview switches its process to a
// copy of the device. The child is waited for by its pid alone.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulator/app/commands.h"

namespace emulator {

using cli::CommandOutput;

// Runs one command (the words after "kivdevice").
using CommandRunner = std::function<CommandOutput(const std::vector<std::string>& args)>;

// exe: the kivdevice program; root: the device folder.
CommandRunner KivdeviceRunner(std::filesystem::path exe, std::filesystem::path root);

// The output that a command may give the page; more is cut.
inline constexpr size_t kMaxCommandOutput = 4 << 20;

}  // namespace emulator
