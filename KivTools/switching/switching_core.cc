/*
 * Carries out a switch of mode under a lock shared between processes: a switch by hand writes the
 * global file, notifies and then applies the mode file, while an automatic one applies first, then
 * records and notifies.
 */
#include "KivTools/switching/switching_core.h"

#include "KivTools/config/global_config.h"
#include "KivTools/modes/apply_driver.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/create_process.h"

namespace kiv {

SwitchGuard::SwitchGuard() : m_lock(GlobalConfigPath() + u".switch") {}

void ApplyModeFile(std::u16string_view modePath) {
  ModeApplier applier;
  applier.ApplyMode(modePath);
  applier.ApplyNotifications(modePath);
}

void SetModeByHand(int mode) {
  SwitchGuard guard;
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
    NotifyModeChanged();
    return;
  }
  const std::u16string modePath = ModeFilePath(mode);
  // Opening the file serves only as a test that the mode exists: a number without a file, such as
  // 9, leaves before anything is written or notified.
  if (!ConfigFile().Open(modePath)) {
    return;
  }
  const std::u16string modeText = ToText(mode);
  WriteGlobalValues({{keys::kDefaultMode, modeText}, {keys::kSwitchOption, kHoldFree}});
  NotifyModeChanged();
  ApplyModeFile(modePath);
}

void SwitchAutomatically(int mode) {
  SwitchGuard guard;
  ApplyModeFile(ModeFilePath(mode));
  WriteGlobalValue(keys::kDefaultMode, mode);
  NotifyModeChanged();
}

void RecordSwitchTarget(int mode) {
  WriteGlobalValue(keys::kSwitchMode, mode);
}

void StartMainProgram(std::u16string_view word) {
  platform::CreateProcess(MainProgramPath(), word, platform::CREATE_NEW_CONSOLE);
}

}  // namespace kiv
