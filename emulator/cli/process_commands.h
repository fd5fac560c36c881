// kivdevice commands about the device's processes, windows and scheduled
// starts.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "emulator/cli/command.h"

namespace emulator::cli {

inline constexpr std::chrono::seconds kDefaultIdleTimeout{30};

int WaitIdleCommand(const Invocation& invocation, std::ostream& out);
int WindowsCommand(const Invocation& invocation, std::ostream& out);
int ProcessesCommand(const Invocation& invocation, std::ostream& out);
int PoweroffCommand(const Invocation& invocation, std::ostream& out);
int WakeupsCommand(const Invocation& invocation, std::ostream& out);

// A --timeout value in seconds; throws CommandError for anything else.
std::chrono::milliseconds ParseIdleTimeout(const std::string& text);

// Waits for the device to settle; throws CommandError naming the process
// that kept it busy when the time runs out.
void WaitForIdleDevice(std::chrono::milliseconds timeout);

}  // namespace emulator::cli
