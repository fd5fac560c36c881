// Runs the page's commands as separate kivdevice processes on the device,
// so that a command's failure or its own waits never touch the server.
#pragma once

#include <filesystem>

#include "emulator/web/web_screen.h"

namespace emulator::web {

// exe: the kivdevice program; root: the device folder.
CommandRunner KivdeviceRunner(std::filesystem::path exe, std::filesystem::path root);

// The output that a command may give the page; more is cut.
inline constexpr size_t kMaxCommandOutput = 4 << 20;

}  // namespace emulator::web
