// What every switch of mode shares: the switch state in the global
// configuration file (the current mode, the hold that turns automatic
// switches into a recorded target) and the steps of a switch.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "KivTools/config/global_config.h"
#include "KivTools/config/switch_record.h"
#include "KivTools/modes/apply_driver.h"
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
Applied ApplyModeFile(std::u16string_view modePath, OutsideActs acts = OutsideActs::Do);

// The record of a switch to mode that writes these global values.
SwitchRecord SwitchTo(std::u16string_view mode, std::initializer_list<GlobalValue> values);

// One switch of mode, recorded from before its first setting to after its
// last: a switch cut short is completed by the next start of the program,
// one held back by a call when the call ends. Its caller keeps its own
// order of writes and applications between Begin and End.
class RecordedSwitch {
 public:
  explicit RecordedSwitch(SwitchRecord record);

  // Writes the record; false when it cannot be written (the switch must
  // then change nothing).
  bool Begin();
  // Applies the record's mode file; a call that holds it back is noted.
  void Apply(OutsideActs acts = OutsideActs::Do);
  // Writes the record's global values in one save of the file.
  void WriteValues();
  // Notes whether a write of the switch succeeded.
  void Wrote(bool succeeded) { m_failed = m_failed || !succeeded; }
  // Clears the record once the switch is whole; keeps it (marked held back)
  // when a call held the settings, and keeps it when a write failed. True
  // when the switch is whole.
  bool End();

 private:
  SwitchRecord m_record;
  bool m_held = false;
  bool m_failed = false;
};

// Whether a switch of this process could not write everything (a full
// disk): its record stays for the next start, and the program says so
// through its exit status.
bool AnySwitchFailed();

// Completes the switch that a kill, a crash or a full disk left recorded,
// or that a call held back once no call holds it any more: the mode's
// settings and notifications, then the switch's global values. What acts
// outside the settings (sound, program, number) runs only when nothing of
// the settings had run. True when no switch is left recorded.
bool CompleteRecordedSwitch();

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
