// The device's processes and their top-level windows, as a person asks
// "what runs on the phone": `kivdevice processes` prints them, the web
// screen's `/api/processes` serves them.
#pragma once

#include <string>

#include "emulator/explain/device_view.h"

namespace emulator {

// {"processes": [{"pid", "hostPid", "program", "commandLine", "state",
// "windows": [...]}], "windows": [every top-level window, topmost first,
// with its process]}. A state is "busy", "idle" (waiting for messages) or
// "simulated" (no program behind it).
Json ProcessesJson();

// A process a line, its windows indented below it.
std::string FormatProcesses(const Json& processes);

}  // namespace emulator
