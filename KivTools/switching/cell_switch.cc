/*
 * Logs each reported cell while watching is on and switches to the modes that list it.
 * CheckCellSwitch reads the global settings once, appends to the log, switches if enabled and
 * checks the log size last, so that the new line counts towards the limit. What carries over
 * between calls lives in the config files and the log.
 */
#include "KivTools/switching/cell_switch.h"

#include <optional>
#include <vector>

#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kCellList = u"CellLacID";

struct CellSettings {
  bool watching = false;
  bool switching = false;
  std::u16string currentMode;
  std::u16string hold;
};

// Both flags are on for exactly "1", so "01" is off here, whereas the current mode's own flag goes
// through ReadsAs.
CellSettings ReadCellSettings() {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  CellSettings settings;
  settings.watching = global.GetValue(keys::kWatchCellId) == u"1";
  settings.switching = global.GetValue(keys::kSwitchCellId) == u"1";
  settings.currentMode = global.GetValue(keys::kDefaultMode);
  settings.hold = global.GetValue(keys::kSwitchOption);
  return settings;
}

void LogCell(uint32_t locationAreaCode, uint32_t cellId) {
  const platform::SystemTime now = platform::GetLocalTime();
  platform::AppendTextFile(
      CellIdFilePath(),
      Format(u"%d:%d : %s\n", {now.hour, now.minute, CellKey(locationAreaCode, cellId)}));
}

std::optional<uint64_t> CellLogSize() {
  std::vector<platform::FindData> found = platform::FindFiles(CellIdFilePath());
  if (found.empty()) {
    return std::nullopt;
  }
  return found.front().size;
}

// A plain substring search: cell 12-34 also matches the entry 112-345. A mode file that does not
// open lists nothing.
bool ModeListsCell(int mode, std::u16string_view key) {
  ConfigFile modeFile;
  return modeFile.Open(ModeFilePath(mode)) &&
         modeFile.GetValue(kCellList).find(key) != std::u16string::npos;
}

void SwitchToCellModes(const CellSettings& settings, std::u16string_view key) {
  ConfigFile current;
  current.Open(ModeFilePath(settings.currentMode));
  if (ReadsAs(current.GetValue(keys::kSwitchCellId)) != 1) {
    return;
  }
  // Taken before the loop and not updated by a switch: from mode 3, listed modes 2 and 4 are both
  // applied.
  const int currentMode = ReadsAs(settings.currentMode);
  const bool locked = HoldsLock(settings.hold);
  // Every other mode that lists the cell is switched to in turn: the
  // highest one stays current.
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    if (mode == currentMode || !ModeListsCell(mode, key)) {
      continue;
    }
    if (locked) {
      RecordSwitchTarget(mode);
    } else {
      SwitchAutomatically(mode);
    }
  }
}

}  // namespace

// The casts turn values above INT_MAX negative: 0xFFFFFFFF twice gives "-1--1".
std::u16string CellKey(uint32_t locationAreaCode, uint32_t cellId) {
  return Format(u"%d-%d", {static_cast<int>(locationAreaCode), static_cast<int>(cellId)});
}

void CheckCellSwitch(uint32_t locationAreaCode, uint32_t cellId) {
  const CellSettings settings = ReadCellSettings();
  if (!settings.watching) {
    return;
  }
  LogCell(locationAreaCode, cellId);
  if (settings.switching) {
    SwitchToCellModes(settings, CellKey(locationAreaCode, cellId));
  }
  // A log of exactly 60000 bytes stays; a missing one counts as 0.
  if (CellLogSize().value_or(0) > kCellLogLimit) {
    TrimCellLog();
  }
}

bool TrimCellLog() {
  // Capped: a log whose first line never ends must not stay over the limit.
  std::optional<std::u16string> first =
      platform::ReadFirstLine(CellIdFilePath(), kCellLogFirstLineChars - 1);
  if (!first) {
    return false;
  }
  // The line end is put back so that the next report starts on a line of its own.
  return platform::SaveTextFile(CellIdFilePath(), *first + u"\n");
}

}  // namespace kiv
