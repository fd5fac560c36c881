/*
 * Lays out one row per entry of m_volumes, a translated label and a drop-down, and carries the
 * chosen level between those lists and the mode. Create must run first, because it makes the list
 * handles that the other methods use. An item's index equals its level, so a selection is loaded
 * and stored without a lookup.
 */
#include "KivTools/ui/settings/volumes_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

using platform::Hwnd;

void VolumesPage::Create(const ConfigFile& language) {
  int y = 80;
  for (Volume& volume : m_volumes) {
    Add(platform::kStaticClass, Translate(language, volume.key), kStaticText, 20, y, 135, 20);
    volume.list = Add(platform::kComboBoxClass, u"", kDropDownList, 185, y - 2, 40, 100);
    y += 25;
  }
}

void VolumesPage::FillFixedLists(const ConfigFile&) {
  for (const Volume& volume : m_volumes) {
    FillList(volume.list, {u"00", u"01", u"02", u"03", u"04", u"05"});
    platform::ComboBoxSetCurSel(volume.list, 0);
  }
}

std::vector<LoadStep> VolumesPage::LoadSteps() {
  std::vector<LoadStep> steps;
  for (const Volume& volume : m_volumes) {
    // The step keeps a reference into m_volumes, so the page must outlive it.
    steps.push_back({volume.key, [&volume](const ConfigFile& mode) {
                       // A level outside 0 to 5 shows no selection.
                       platform::ComboBoxSetCurSel(volume.list, ReadsAs(mode.GetValue(volume.key)));
                     }});
  }
  return steps;
}

bool VolumesPage::OnCommand(Hwnd control, uint16_t code) {
  for (const Volume& volume : m_volumes) {
    if (control == volume.list) {
      if (code == platform::CBN_SELCHANGE) {
        Store(volume.key, platform::ComboBoxGetCurSel(volume.list));
      }
      // Other notifications from these lists also count as handled, but store nothing.
      return true;
    }
  }
  return false;
}

}  // namespace kiv::settings
