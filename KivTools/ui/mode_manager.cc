/*
 * Runs the full-screen window for renaming, deleting, adding, applying, backing up and restoring
 * modes. OnInit builds the controls and fills the mode list; from then on OnMessage passes button
 * clicks to OnCommand, which disables the other actions, runs the chosen one to its end and
 * enables them again. The actions find their mode through the selected row, which indexes m_modes,
 * so the combo box and that vector must be refilled together. Actions that can change the set of
 * modes or their names finish with FillModeList, except where they return early with nothing done.
 */
#include "KivTools/ui/mode_manager.h"

#include <functional>

#include "KivTools/config/global_config.h"
#include "KivTools/config/language.h"
#include "KivTools/config/mode_backup.h"
#include "KivTools/resources/resources.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/file_browser.h"
#include "KivTools/ui/message_dialog.h"
#include "common/data_paths.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

// With three modes one can go and two remain; with two, the Delete button is disabled.
constexpr int kMinModesForDelete = 3;

// Modes the lock screen holds cannot be applied or deleted.
bool LockHolds() {
  return HoldsLock(ReadGlobalValue(keys::kSwitchOption));
}

// Blocks until the box has closed. Closing it without a button gives 0, so callers that test for 1
// treat that like a No.
int MessageResult(std::u16string_view message, std::u16string_view first,
                  std::u16string_view second) {
  MessageDialog box;
  box.Show(message, first, second);
  return box.result();
}

}  // namespace

void RunModeManager() {
  ModeManager manager;
  manager.Run();
}

ModeManager::ModeManager()
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarAndInputButton}) {}

void ModeManager::Run() {
  RunModal();
}

void ModeManager::OnInit() {
  ConfigFile language = OpenLanguage();
  // The lambda reads through the open language file, so every caption must be fetched before
  // language.Close().
  auto text = [&](std::u16string_view english) { return Translate(language, english); };
  using platform::kButtonClass;
  AddControl(platform::kStaticClass, text(u"Manage Modes"), kStaticTabStop, 25, 13, 150, 20);
  // The height of 150 includes the opened drop-down list, not just the closed field.
  m_modeList = AddControl(platform::kComboBoxClass, u"", kDropDownList, 25, 35, 85, 150);
  m_nameBox = AddControl(platform::kEditClass, u"", kCentredEditBox, 130, 35, 85, 20);
  m_rename = AddControl(kButtonClass, text(u"Rename"), kPushButton, 130, 85, 85, 20);
  m_delete = AddControl(kButtonClass, text(u"Delete"), kPushButton, 25, 60, 85, 20);
  m_add = AddControl(kButtonClass, text(u"Add"), kPushButton, 130, 60, 85, 20);
  m_apply = AddControl(kButtonClass, text(u"Apply"), kPushButton, 25, 85, 85, 20);
  m_keyboard = AddControl(kButtonClass, u"abc", kPushButton, 185, 13, 30, 18);
  // The first frame ends at y 112 and the second spans 113 to 205, so a control moved or added
  // between them needs both frames adjusted.
  AddControl(kButtonClass, u"", kGroupBox, 15, 0, 210, 112);
  AddControl(platform::kStaticClass, text(u"Backup/Restore Modes"), kStaticText, 25, 127, 140, 20);
  m_folderBox = AddControl(platform::kEditClass, u"", kEditBox, 25, 152, 190, 20);
  m_browse = AddControl(kButtonClass, u"...", kPushButton, 185, 127, 30, 20);
  m_backup = AddControl(kButtonClass, text(u"Backup"), kPushButton, 25, 177, 85, 20);
  m_restore = AddControl(kButtonClass, text(u"Restore"), kPushButton, 115, 177, 100, 20);
  AddControl(kButtonClass, u"", kGroupBox, 15, 113, 210, 92);
  m_close = AddControl(kButtonClass, text(u"Close"), kPushButton, 80, 215, 80, 20);
  language.Close();
  // One less than the field size leaves room for the terminating null; TypedName reads with the
  // same limit.
  platform::EditLimitText(m_nameBox, kModeNameField - 1);
  platform::EditLimitText(m_folderBox, kFolderField - 1);
  FillModeList();
}

// Row i of the combo box stands for m_modes[i]. The selection returns to the first row on every
// refill; with no modes nothing is selected and SelectedMode gives 0.
void ModeManager::FillModeList() {
  platform::ComboBoxResetContent(m_modeList);
  m_modes = ListModes();
  for (const ModeEntry& mode : m_modes) {
    platform::ComboBoxAddString(m_modeList, mode.name);
  }
  platform::EnableWindow(m_delete, m_modes.size() >= kMinModesForDelete ? platform::Enabled::Yes
                                                                        : platform::Enabled::No);
  platform::ComboBoxSetCurSel(m_modeList, 0);
}

// The combo box reports a negative index when no row is selected; the range check turns that into
// 0, which Delete and Apply take as no mode.
int ModeManager::SelectedMode() const {
  int selected = platform::ComboBoxGetCurSel(m_modeList);
  return selected >= 0 && selected < static_cast<int>(m_modes.size()) ? m_modes[selected].number
                                                                      : 0;
}

std::u16string ModeManager::SelectedName() const {
  int selected = platform::ComboBoxGetCurSel(m_modeList);
  return selected >= 0 && selected < static_cast<int>(m_modes.size()) ? m_modes[selected].name
                                                                      : u"";
}

std::u16string ModeManager::TypedName() const {
  return StorableModeName(platform::GetWindowText(m_nameBox, kModeNameField - 1));
}

// The name box and the keyboard button stay enabled throughout. Delete is handled apart because
// enabling it also depends on the number of modes.
void ModeManager::EnableActions(bool enabled) const {
  platform::Enabled state = enabled ? platform::Enabled::Yes : platform::Enabled::No;
  for (Hwnd control : {m_rename, m_add, m_apply, m_close, m_modeList, m_folderBox, m_backup,
                       m_restore, m_browse}) {
    platform::EnableWindow(control, state);
  }
  bool deletable = enabled && m_modes.size() >= kMinModesForDelete;
  platform::EnableWindow(m_delete, deletable ? platform::Enabled::Yes : platform::Enabled::No);
}

void ModeManager::Rename() {
  std::u16string name = TypedName();
  if (!name.empty() && RenameMode(SelectedMode(), name)) {
    FillModeList();
  }
}

// During a lock only the mode stored as the current one is refused, with a message; Apply refuses
// every mode then, silently.
void ModeManager::Delete() {
  int mode = SelectedMode();
  // The lock screen keeps showing the mode it holds.
  if (mode != 0 && LockHolds() && mode == ReadsAs(ReadGlobalValue(keys::kDefaultMode))) {
    MessageResult(u"The lock screen holds this mode: it cannot be deleted", u"OK", u"");
    return;
  }
  if (mode == 0 ||
      MessageResult(u"Are you sure to want to delete this mode ?", u"Yes", u"No") != 1) {
    return;
  }
  DeleteMode(mode);
  FillModeList();
}

void ModeManager::Add() {
  std::u16string name = TypedName();
  if (name.empty()) {
    return;
  }
  ConfigFile language = OpenLanguage();
  // Translated here because the finished question contains a mode name, as in "Create the new mode
  // based on Loud ?", and the box looks up its message as a whole.
  std::u16string question = Translate(language, u"Create the new mode based on");
  language.Close();
  question += u" " + SelectedName() + u" ?";
  if (MessageResult(question, u"Yes", u"No") != 1) {
    return;
  }
  AddModeCopy(SelectedMode(), name);
  FillModeList();
  // Reached only after a Yes, so answering No keeps the typed name for another try.
  platform::SetWindowText(m_nameBox, u"");
}

void ModeManager::Apply() const {
  int mode = SelectedMode();
  if (mode == 0 || LockHolds()) {
    return;
  }
  // The guard lives until the function returns and so spans the whole switch.
  SwitchGuard guard;
  const std::u16string modeText = ToText(mode);
  // Selecting mode 4 passes "4" both as the switch target and as the new current-mode value.
  RecordedSwitch change(SwitchTo(modeText, {{keys::kDefaultMode, modeText}}));
  // When Begin refuses, nothing is applied or written and End is not called.
  if (change.Begin()) {
    change.Apply();
    change.WriteValues();
    change.End();
  }
}

void ModeManager::Browse() const {
  FileBrowser browser;
  browser.Run(u"");
  platform::SetWindowText(m_folderBox, browser.result());
}

void ModeManager::BackupOrRestore(Transfer transfer) {
  std::u16string folder = platform::GetWindowText(m_folderBox, kFolderField - 1);
  if (folder.empty()) {
    MessageResult(u"You must select a Backup/Restore folder", u"Yes", u"");
    return;
  }
  bool backup = transfer == Transfer::Backup;
  bool succeeded = false;
  if (MessageResult(backup ? u"Backup All Your Modes ?" : u"Restore All Your Modes ?", u"Yes",
                    u"No") == 1) {
    succeeded = backup ? BackupModes(folder) : RestoreModes(folder);
  }
  if (succeeded) {
    MessageResult(u"Backup/Restore succeed", u"OK", u"");
  } else {
    platform::Sleep(500);
    MessageResult(u"Some files were not Found", u"OK", u"");
  }
  // A restore can change the modes on the device, so the list is read again.
  FillModeList();
}

void ModeManager::OnCommand(Hwnd from) {
  if (from == m_close) {
    End(0);
    return;
  }
  if (from == m_keyboard) {
    m_inputPanel.Toggle(m_nameBox);
    return;
  }
  std::function<void()> action;
  if (from == m_rename) {
    action = [this] { Rename(); };
  } else if (from == m_delete) {
    action = [this] { Delete(); };
  } else if (from == m_add) {
    action = [this] { Add(); };
  } else if (from == m_apply) {
    action = [this] { Apply(); };
  } else if (from == m_browse) {
    action = [this] { Browse(); };
  } else if (from == m_backup) {
    action = [this] { BackupOrRestore(Transfer::Backup); };
  } else if (from == m_restore) {
    action = [this] { BackupOrRestore(Transfer::Restore); };
  } else {
    return;
  }
  // Keeps a click from starting a second action while the first waits in a box. The enabling
  // afterwards uses the refilled m_modes: deleting one of three modes leaves Delete disabled.
  EnableActions(false);
  action();
  EnableActions(true);
}

LResult ModeManager::OnMessage(uint32_t message, WParam wParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    // BN_CLICKED is 0, the same high word a menu command carries; the window handle in lParam
    // tells a real control apart.
    End(0);
  } else if (message == platform::WM_COMMAND && platform::HiWord(wParam) == platform::BN_CLICKED &&
             static_cast<Hwnd>(lParam) != Hwnd::None) {
    OnCommand(static_cast<Hwnd>(lParam));
  }
  return 0;
}

}  // namespace kiv
