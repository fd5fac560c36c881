// The picker of telephone numbers from the device's contacts: one row per
// number, any number of rows picked with single taps, or a number typed in.
// The caller runs it, then reads the entries.
#pragma once

#include <string>
#include <vector>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/input_panel.h"

namespace kiv {

struct PickedNumber {
  std::u16string number;  // at most 29 characters
  std::u16string name;    // at most 149 characters
};

class ContactsPicker : public WindowOfKind<ContactsPicker> {
 public:
  static constexpr size_t kMaxEntries = 150;
  static constexpr size_t kNumberField = 30;
  static constexpr size_t kNameField = 150;
  static constexpr int64_t kAdded = 1;
  static constexpr int64_t kCancelled = 2;

  ContactsPicker();

  // kAdded, kCancelled, or 0 when the window was closed otherwise.
  int64_t Run();
  // After "Add": the selected rows from the top; empty otherwise.
  const std::vector<PickedNumber>& entries() const { return m_entries; }

 private:
  void OnInit() override;
  void OnDestroy() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void OnCommand(platform::Hwnd from);
  void LoadContacts();
  void SelectAll();
  void Add();
  void AddCustomNumber();
  void PressControl();
  void ReleaseControl();

  platform::Hwnd m_all = platform::Hwnd::None;
  platform::Hwnd m_add = platform::Hwnd::None;
  platform::Hwnd m_cancel = platform::Hwnd::None;
  platform::Hwnd m_numberBox = platform::Hwnd::None;
  platform::Hwnd m_keyboard = platform::Hwnd::None;
  platform::Hwnd m_custom = platform::Hwnd::None;
  platform::Hwnd m_list = platform::Hwnd::None;
  InputPanelToggle m_inputPanel;
  bool m_controlHeld = false;
  std::vector<PickedNumber> m_entries;
};

}  // namespace kiv
