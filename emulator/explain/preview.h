// What the device will do in the coming days: a copy of it runs ahead under
// a frozen clock with the real programs, and the mode changes are listed.
// The device itself is not touched.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "KivTools/rules/switch_state.h"
#include "platform/clock.h"

namespace emulator {

struct ModeChange {
  platform::FileTime at = 0;
  std::u16string from;  // mode names
  std::u16string to;
  std::string cause;      // "time entry", "calendar start", "calendar end", "lock end", "cell"
  std::u16string toMode;  // the new mode's number
};

// A start of a program in the copy that changed the switch state: the mode,
// the hold, or both.
struct SwitchEvent {
  platform::FileTime at = 0;
  kiv::SwitchState before;
  kiv::SwitchState after;
  std::string cause;
};

// How far a preview runs: all its days, or only until the mode has changed
// once and the hold the device is in has ended (a cell watched every few
// minutes makes each day hundreds of starts).
enum class PreviewExtent { AllDays, UntilNextSwitch };

struct SwitchEvents {
  std::vector<SwitchEvent> events;
  platform::FileTime reached = 0;  // how far the copy's clock went
};

// Runs a copy of the device at `root` (this process's device) `days` days
// ahead from its current time. Throws std::runtime_error when the copy
// cannot be made or a program keeps the copy busy past idleTimeout.
SwitchEvents PreviewSwitchEvents(const std::filesystem::path& root, int days,
                                 std::chrono::milliseconds idleTimeout, PreviewExtent extent);

// The events that changed the mode, with the modes' names as they are now.
std::vector<ModeChange> ModeChangesOf(const std::vector<SwitchEvent>& events);

std::vector<ModeChange> PreviewModeChanges(const std::filesystem::path& root, int days,
                                           std::chrono::milliseconds idleTimeout);

// "YYYY-MM-DD HH:MM:SS  <old> -> <new>  (<cause>)".
std::string FormatModeChange(const ModeChange& change);

}  // namespace emulator
