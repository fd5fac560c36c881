// The full-screen window behind "Manage": renames, adds (as a copy),
// deletes and applies modes, and backs all modes up to a folder or
// restores them from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KivTools/config/mode_set.h"
#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/input_panel.h"

namespace kiv {

// Opens the window; returns when it has closed.
void RunModeManager();

class ModeManager : public WindowOfKind<ModeManager> {
 public:
  static constexpr size_t kFolderField = 150;

  ModeManager();
  void Run();

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;

  void FillModeList();
  // The mode of the selected entry; 0 when none is selected.
  int SelectedMode() const;
  std::u16string SelectedName() const;
  std::u16string TypedName() const;
  void EnableActions(bool enabled) const;
  void OnCommand(platform::Hwnd from);

  void Rename();
  void Delete();
  void Add();
  void Apply() const;
  void Browse() const;
  enum class Transfer { Backup, Restore };
  void BackupOrRestore(Transfer transfer);

  std::vector<ModeEntry> m_modes;
  InputPanelToggle m_inputPanel;
  platform::Hwnd m_modeList = platform::Hwnd::None;
  platform::Hwnd m_nameBox = platform::Hwnd::None;
  platform::Hwnd m_rename = platform::Hwnd::None;
  platform::Hwnd m_delete = platform::Hwnd::None;
  platform::Hwnd m_add = platform::Hwnd::None;
  platform::Hwnd m_apply = platform::Hwnd::None;
  platform::Hwnd m_keyboard = platform::Hwnd::None;
  platform::Hwnd m_folderBox = platform::Hwnd::None;
  platform::Hwnd m_browse = platform::Hwnd::None;
  platform::Hwnd m_backup = platform::Hwnd::None;
  platform::Hwnd m_restore = platform::Hwnd::None;
  platform::Hwnd m_close = platform::Hwnd::None;
};

}  // namespace kiv
