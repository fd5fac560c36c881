// The switch of mode in progress, kept in the programs' own data from before
// a switch's first setting to after its last, so that a switch cut short (a
// kill, a crash, a full disk) or held back by a call is completed later.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

// What a switch does to the data files and the device: the mode file it
// applies and the global values it writes.
struct SwitchRecord {
  std::u16string mode;  // as stored ("DefaultMode")
  std::vector<std::pair<std::u16string, std::u16string>> globalValues;
  // The settings were held back by a call: nothing of them ran yet, so the
  // completion acts outside the settings too (program, number, sound).
  bool heldByCall = false;

  bool operator==(const SwitchRecord&) const = default;
};

// False when the record cannot be written (a full disk): the switch must
// then change nothing.
bool WriteSwitchRecord(const SwitchRecord& record);
std::optional<SwitchRecord> ReadSwitchRecord();
bool ClearSwitchRecord();

// The points of a switch where a test may stop it as a kill would.
enum class SwitchPoint {
  Recorded,       // the record is written
  ValuesWritten,  // the global values are written
  Group,          // a group of settings is applied (index: its place, from 0)
  Settings,       // the settings are applied
  Notifications,  // the notification blocks are applied
};
// Called at each point; a test's hook stops the switch there by throwing.
// For tests only.
using SwitchInterruption = std::function<void(SwitchPoint point, int index)>;
void SetSwitchInterruption(SwitchInterruption interruption);
void ReachSwitchPoint(SwitchPoint point, int index = 0);

}  // namespace kiv
