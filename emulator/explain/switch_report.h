// What each switch of mode did: every mode application of the device as
// one entry, with when, from which mode to which, its cause, its timings
// and each device value it changed, before and after, in words. Read from
// the journal (the applications, their writes and the values before them),
// the device's profile (the values it was built with), the programs' data
// files (the current mode) and their event log (the steps' seconds, where
// logging is on). `kivdevice switches` prints it, `/api/switches` serves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KivTools/rules/switch_cause.h"
#include "emulator/explain/device_view.h"
#include "emulator/explain/setting_words.h"
#include "platform/clock.h"

namespace emulator {

struct ValueChange {
  ValuePlace place;
  std::optional<std::string> before;  // journal text; none: not set, or not recorded
  std::string after;
};

// A step of the application as the programs' event log has it.
struct ApplyStep {
  std::string text;  // "Volume Settings Applied"
  int seconds = 0;   // since the application began
};

struct SwitchEntry {
  int64_t firstSeq = 0;  // its journal entries, those of its process between
  int64_t lastSeq = 0;
  platform::FileTime at = 0;  // device time of its first and last entry
  platform::FileTime ended = 0;
  std::optional<int> from;  // mode numbers; none where the device did not record it
  std::optional<int> to;
  kiv::SwitchCause cause = kiv::SwitchCause::ByHand;
  std::u16string program;
  std::u16string commandLine;
  std::vector<ApplyStep> steps;      // empty where logging is off
  std::vector<ValueChange> changed;  // in the order first written
  int unchanged = 0;                 // values written as they were
};

// The newest `count` switches, oldest first.
std::vector<SwitchEntry> ReadSwitchReport(size_t count);

// {"switches": [...]} with names and words for each change.
Json SwitchReportJson(const std::vector<SwitchEntry>& entries);
// Lines for a person: a heading per switch, then its changes.
std::string FormatSwitchReport(const std::vector<SwitchEntry>& entries);

}  // namespace emulator
