/*
 * Reads single values of the global configuration file and carries out a switch by hand. The lock
 * and the target's file are checked before anything is written; then the new state is saved,
 * announced and applied, in that order.
 */
#include "KivTools/app/switch_state.h"

#include "KivTools/app/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/text.h"

namespace kiv {

std::u16string ReadGlobalValue(std::u16string_view key) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  return global.GetValue(key);
}

void SetModeByHand(int mode) {
  if (ReadGlobalValue(keys::kSwitchOption) == kHoldLock) {
    NotifyModeChanged();
    return;
  }
  const std::u16string modePath = ModeFilePath(mode);
  if (!ConfigFile().Open(modePath)) {
    return;
  }
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  global.SetValue(keys::kDefaultMode, ToText(mode));
  // Switching by hand also ends a calendar hold: "8" becomes "1".
  global.SetValue(keys::kSwitchOption, kHoldFree);
  global.Save();
  global.Close();
  NotifyModeChanged();
  ApplyModeFile(modePath);
}

}  // namespace kiv
