/*
 * Applies the mode file first and only then writes DefaultMode and sends the notice, so a window
 * that reads the file on the notice finds the new mode; RecordSwitchTarget writes SwitchMode
 * alone.
 */
#include "KivTools/switching/switch_steps.h"

#include "KivTools/app/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/text.h"

namespace kiv {

namespace {

void WriteGlobalValue(std::u16string_view key, int value) {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  global.SetValue(key, ToText(value));
  global.Save();
}

}  // namespace

void SwitchAutomatically(int mode) {
  ApplyModeFile(ModeFilePath(mode));
  WriteGlobalValue(keys::kDefaultMode, mode);
  NotifyModeChanged();
}

void RecordSwitchTarget(int mode) {
  WriteGlobalValue(keys::kSwitchMode, mode);
}

}  // namespace kiv
