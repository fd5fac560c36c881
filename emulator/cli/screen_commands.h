// kivdevice commands for the device's screen: taps, typing, keys, and the
// visible windows with their controls.
#pragma once

#include <ostream>

#include "emulator/cli/command.h"

namespace emulator::cli {

int TapCommand(const Invocation& invocation, std::ostream& out);
int TypeCommand(const Invocation& invocation, std::ostream& out);
int KeyCommand(const Invocation& invocation, std::ostream& out);
int ScreenCommand(const Invocation& invocation, std::ostream& out);

}  // namespace emulator::cli
