/*
 * A page registers its controls through Add, and Hide and ShowAll walk that same list, so a
 * control made any other way would stay on screen when the page changes. Edits pass through Store
 * into the open mode's text, which reaches the disk when the editor saves. The free functions at
 * the end spare the pages the raw combo box calls.
 */
#include "KivTools/ui/settings/settings_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv::settings {

using platform::Hwnd;

void SettingsPage::Hide() const {
  for (Hwnd control : m_controls) {
    platform::ShowWindow(control, false);
  }
}

Hwnd SettingsPage::Add(std::u16string_view className, std::u16string_view text, uint32_t style,
                       int x, int y, int width, int height) {
  Hwnd control = m_host.AddControl(className, text, style, x, y, width, height);
  m_controls.push_back(control);
  return control;
}

// The flag goes up even when the value equals the stored one, because nothing is compared here.
void SettingsPage::Store(std::u16string_view key, std::u16string_view value) const {
  m_host.MarkChanged();
  m_host.Mode().SetValue(key, value);
}

void SettingsPage::Store(std::u16string_view key, int value) const {
  Store(key, ToText(value));
}

// Overrides any single control a page greyed earlier, so finer rules have to be applied after this
// call.
void SettingsPage::ShowAll(bool enabled) const {
  for (Hwnd control : m_controls) {
    platform::ShowWindow(control, true);
    Enable(control, enabled);
  }
}

void Enable(Hwnd control, bool enabled) {
  platform::EnableWindow(control, enabled ? platform::Enabled::Yes : platform::Enabled::No);
}

void FillList(Hwnd list, std::initializer_list<std::u16string_view> texts,
              const ConfigFile* language) {
  for (std::u16string_view text : texts) {
    platform::ComboBoxAddString(list, language ? Translate(*language, text) : std::u16string(text));
  }
}

// Text typed into an editable combo box without choosing an entry does not count as a selection
// and gives an empty result.
std::u16string SelectedText(Hwnd list) {
  int selected = platform::ComboBoxGetCurSel(list);
  return selected < 0 ? std::u16string() : platform::ComboBoxGetLBText(list, selected);
}

void ShowOnlyEntry(Hwnd list, std::u16string_view text) {
  platform::ComboBoxResetContent(list);
  platform::ComboBoxAddString(list, text);
  platform::ComboBoxSetCurSel(list, 0);
}

}  // namespace kiv::settings
