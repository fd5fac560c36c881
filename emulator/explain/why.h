// Why the device is in its mode and what comes next: the current mode with
// its picture, the hold and when it ends, the last switch and its cause,
// the next switch, the switches of the coming days and the rules that do
// not do what they seem to. `kivdevice why` prints it, the web screen's
// "Why this mode" shows it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KivTools/rules/rule_check.h"
#include "KivTools/rules/switch_state.h"
#include "emulator/explain/device_view.h"
#include "emulator/explain/last_switch.h"
#include "emulator/explain/preview.h"

namespace emulator {

struct Explanation {
  platform::FileTime now = 0;
  int days = 0;  // how far the preview looked ahead
  kiv::SwitchState state;
  std::u16string modeName;
  std::u16string picture;   // "file:..." or "res:N"
  std::u16string thenName;  // the mode recorded for the hold's end, if any
  std::optional<platform::FileTime> holdEnds;
  std::optional<LastSwitch> last;
  std::vector<ModeChange> changes;  // the coming days; the first is the next switch
  platform::FileTime reached = 0;   // how far the look ahead went
  std::vector<kiv::RuleWarning> warnings;
};

// Reads the device at root (this process's device) and runs a copy of it
// up to `days` days ahead: all of them for a timeline, or only until the
// next switch and the hold's end; 0 days looks at the device alone, in
// this process. Throws as PreviewSwitchEvents does.
Explanation ExplainDevice(const std::filesystem::path& root, int days,
                          std::chrono::milliseconds idleTimeout, PreviewExtent extent);

Json ExplanationJson(const Explanation& explanation);

// The current mode alone, without looking ahead: number, name, picture,
// hold, and the names of the modes by number.
Json CurrentModeJson();

// The ring type by its name and the ring tone's path, as the phone has
// them: {"ringType": "Vibrate And Ring" | "unknown (...)", "ringTone": path}.
Json RingJson();
// Lines for a person: mode, hold, last switch, next switch, warnings.
std::string FormatExplanation(const Explanation& explanation);

}  // namespace emulator
