// kivdevice commands for the device's screen: taps, typing, keys, the close
// message, and the visible windows with their controls.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "emulator/cli/command.h"

namespace emulator::cli {

int TapCommand(const Invocation& invocation, std::ostream& out);
int TypeCommand(const Invocation& invocation, std::ostream& out);
int KeyCommand(const Invocation& invocation, std::ostream& out);
int CloseCommand(const Invocation& invocation, std::ostream& out);
int ScreenCommand(const Invocation& invocation, std::ostream& out);

// The virtual key of a key's name ("return", "left", ...).
std::optional<uint32_t> KeyByName(const std::string& name);

}  // namespace emulator::cli
