// What every switch of mode shares: the switch state in the global
// configuration file (the current mode, the hold that turns automatic
// switches into a recorded target) and the steps of a switch.
#pragma once

#include <string_view>

#include "common/data_paths.h"
#include "platform/named_lock.h"

namespace kiv {

// SwitchMode when no target is recorded.
inline constexpr std::u16string_view kNoRecordedMode = u"-1";

// Held by a switch from the application of its mode to the write of
// DefaultMode that makes the mode current, in every process of the device:
// two switches at once then leave the state of one mode, never a mix of
// both. Nests, so a switch may call another step that holds it.
class SwitchGuard {
 public:
  SwitchGuard();

 private:
  platform::NamedLock m_lock;
};

// Applies a mode file: its settings, then its notification blocks. A file
// that does not open applies nothing.
void ApplyModeFile(std::u16string_view modePath);

// "SetMode" n: a switch by hand, refused (only notified) under the lock hold.
void SetModeByHand(int mode);

// An automatic switch (time, cell): applies the mode, makes it the current
// one and tells the outside windows.
void SwitchAutomatically(int mode);

// Under a hold: only remembers the mode for the moment the hold ends.
void RecordSwitchTarget(int mode);

// Starts KivTools of the install folder with the word as its whole command
// line; does not wait.
void StartMainProgram(std::u16string_view word);

}  // namespace kiv
