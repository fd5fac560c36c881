#include "KivTools/ui/settings/switch_sub_page.h"

#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv::settings {

using platform::Hwnd;

void SwitchSubPage::Show(bool enabled) const {
  for (Hwnd control : m_controls) {
    platform::ShowWindow(control, true);
    Enable(control, enabled);
  }
}

Hwnd SwitchSubPage::Add(std::u16string_view className, std::u16string_view text, uint32_t style,
                        int x, int y, int width, int height) {
  // SetAdder must have run before this: calling an empty std::function throws.
  Hwnd control = m_add(className, text, style, x, y, width, height);
  m_controls.push_back(control);
  return control;
}

void SwitchSubPage::HideRules() {
  EmptyRules();
  m_rulesHidden = true;
}

void SwitchSubPage::ShowStoredRules() {
  if (m_rulesHidden) {
    LoadRules(m_host.Mode());
  }
}

void SwitchSubPage::LoadRules(const ConfigFile& mode) {
  m_rulesHidden = false;
  EmptyRules();
  FillRules(mode);
}

void SwitchSubPage::Store(std::u16string_view key, std::u16string_view value) const {
  m_host.MarkChanged();
  m_host.Mode().SetValue(key, value);
}

std::vector<std::u16string> ColumnTexts(Hwnd list, int column) {
  std::vector<std::u16string> texts;
  for (int row = 0; row < platform::ListViewGetItemCount(list); ++row) {
    texts.push_back(platform::ListViewGetItemText(list, row, column));
  }
  return texts;
}

bool DeleteMarkedRow(Hwnd list) {
  int mark = platform::ListViewGetSelectionMark(list);
  return mark >= 0 && platform::ListViewDeleteItem(list, mark);
}

}  // namespace kiv::settings
