#include "KivTools/switching/switching_core.h"

#include "KivTools/config/global_config.h"
#include "KivTools/modes/apply_driver.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/create_process.h"
#include "platform/registry.h"
#include "platform/report.h"

namespace kiv {

SwitchGuard::SwitchGuard() : m_lock(SwitchLockName()) {}

Applied ApplyModeFile(std::u16string_view modePath, OutsideActs acts) {
  ModeApplier applier;
  Applied applied = applier.ApplyMode(modePath, acts);
  ReachSwitchPoint(SwitchPoint::Settings);
  applier.ApplyNotifications(modePath);
  ReachSwitchPoint(SwitchPoint::Notifications);
  return applied;
}

SwitchRecord SwitchTo(std::u16string_view mode, std::initializer_list<GlobalValue> values) {
  SwitchRecord record{std::u16string(mode), {}, false};
  for (const auto& [key, value] : values) {
    record.globalValues.emplace_back(key, value);
  }
  return record;
}

RecordedSwitch::RecordedSwitch(SwitchRecord record) : m_record(std::move(record)) {}

namespace {

bool g_switchFailed = false;

}  // namespace

bool AnySwitchFailed() {
  return g_switchFailed;
}

bool RecordedSwitch::Begin() {
  platform::RegFlushKey(platform::Hive::CurrentUser);  // what was lost before is not this switch's
  if (!WriteSwitchRecord(m_record)) {
    g_switchFailed = true;
    platform::ReportProblem(SwitchRecordPath() + u": cannot be written; the mode is not switched");
    m_failed = true;
    return false;
  }
  ReachSwitchPoint(SwitchPoint::Recorded);
  return true;
}

void RecordedSwitch::Apply(OutsideActs acts) {
  m_held = ApplyModeFile(ModeFilePath(m_record.mode), acts) == Applied::HeldByCall;
}

void RecordedSwitch::WriteValues() {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  for (const auto& [key, value] : m_record.globalValues) {
    global.SetValue(key, value);
  }
  Wrote(global.Save());
}

bool RecordedSwitch::End() {
  Wrote(platform::RegFlushKey(platform::Hive::CurrentUser));
  if (m_failed) {
    g_switchFailed = true;
    platform::ReportProblem(u"the switch to mode " + m_record.mode +
                            u" could not write everything; the next start completes it");
    return false;
  }
  if (m_held) {
    // Nothing of the settings ran: the call's end applies them whole.
    if (!m_record.heldByCall) {
      m_record.heldByCall = true;
      WriteSwitchRecord(m_record);
    }
    return true;
  }
  if (!ClearSwitchRecord()) {
    g_switchFailed = true;
    platform::ReportProblem(SwitchRecordPath() + u": cannot be removed");
    return false;
  }
  return true;
}

bool CompleteRecordedSwitch() {
  if (!ReadSwitchRecord()) {
    return true;
  }
  SwitchGuard guard;
  std::optional<SwitchRecord> record = ReadSwitchRecord();  // another start may have been first
  if (!record) {
    return true;
  }
  if (record->heldByCall && ReadsAs(ReadGlobalValue(keys::kOnCall)) == 1) {
    return false;  // still held: the call's end completes it
  }
  if (!ConfigFile::CanOpen(ModeFilePath(record->mode))) {
    return ClearSwitchRecord();  // the mode is gone: nothing to complete
  }
  RecordedSwitch completion(*record);
  completion.Apply(record->heldByCall ? OutsideActs::Do : OutsideActs::Skip);
  completion.WriteValues();
  NotifyModeChanged();
  return completion.End();
}

void SetModeByHand(int mode) {
  SwitchGuard guard;
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
    NotifyModeChanged();
    return;
  }
  const std::u16string modePath = ModeFilePath(mode);
  if (!ConfigFile::CanOpen(modePath)) {
    return;
  }
  const std::u16string modeText = ToText(mode);
  RecordedSwitch change(
      SwitchTo(modeText, {{keys::kDefaultMode, modeText}, {keys::kSwitchOption, kHoldFree}}));
  if (!change.Begin()) {
    return;
  }
  change.WriteValues();
  ReachSwitchPoint(SwitchPoint::ValuesWritten);
  NotifyModeChanged();
  change.Apply();
  change.End();
}

void SwitchAutomatically(int mode) {
  SwitchGuard guard;
  const std::u16string modeText = ToText(mode);
  RecordedSwitch change(SwitchTo(modeText, {{keys::kDefaultMode, modeText}}));
  if (!change.Begin()) {
    return;
  }
  change.Apply();
  change.WriteValues();
  ReachSwitchPoint(SwitchPoint::ValuesWritten);
  NotifyModeChanged();
  change.End();
}

void RecordSwitchTarget(int mode) {
  WriteGlobalValue(keys::kSwitchMode, mode);
}

void StartMainProgram(std::u16string_view word) {
  platform::CreateProcess(MainProgramPath(), word, platform::CREATE_NEW_CONSOLE);
}

}  // namespace kiv
