// What the device will do in the coming days: a copy of it runs ahead under
// a frozen clock with the real programs, and the mode changes are listed.
// The device itself is not touched.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace emulator {

struct ModeChange {
  platform::FileTime at = 0;
  std::u16string from;  // mode names
  std::u16string to;
  std::string cause;  // "time entry", "calendar start", "calendar end", "lock end", "cell"
};

// Runs a copy of the device at `root` (this process's device) `days` days
// ahead from its current time. Throws std::runtime_error when the copy
// cannot be made or a program keeps the copy busy past idleTimeout.
std::vector<ModeChange> PreviewModeChanges(const std::filesystem::path& root, int days,
                                           std::chrono::milliseconds idleTimeout);

// "YYYY-MM-DD HH:MM:SS  <old> -> <new>  (<cause>)".
std::string FormatModeChange(const ModeChange& change);

}  // namespace emulator
