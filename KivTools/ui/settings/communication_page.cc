/*
 * Runs the page from one table of settings, where each row gets its list in Create, its entries in
 * FillFixedLists, its selection from a load step and its new position stored by OnCommand.
 */
#include "KivTools/ui/settings/communication_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

using platform::Hwnd;

void CommunicationPage::Create(const ConfigFile&) {
  int y = 78;
  for (Setting& setting : m_settings) {
    setting.list = Add(platform::kComboBoxClass, u"", kDropDownList, 20, y, 200, 140);
    // Rows lie 25 units apart, so the five lists start at 78, 103, 128, 153 and 178.
    y += 25;
  }
}

void CommunicationPage::FillFixedLists(const ConfigFile& language) {
  for (const Setting& setting : m_settings) {
    for (std::u16string_view entry : setting.entries) {
      platform::ComboBoxAddString(setting.list, Translate(language, entry));
    }
  }
}

std::vector<LoadStep> CommunicationPage::LoadSteps() {
  std::vector<LoadStep> steps;
  for (const Setting& setting : m_settings) {
    // The step keeps a reference into m_settings, so it must not outlive the page.
    steps.push_back({setting.key, [&setting](const ConfigFile& mode) {
                       // An empty value reads as 0 and selects the first entry; "9" is past the
                       // end and leaves no selection.
                       platform::ComboBoxSetCurSel(setting.list,
                                                   ReadsAs(mode.GetValue(setting.key)));
                     }});
  }
  return steps;
}

bool CommunicationPage::OnCommand(Hwnd control, uint16_t code) {
  for (const Setting& setting : m_settings) {
    if (control == setting.list) {
      if (code == platform::CBN_SELCHANGE) {
        Store(setting.key, platform::ComboBoxGetCurSel(setting.list));
      }
      return true;
    }
  }
  return false;
}

}  // namespace kiv::settings
