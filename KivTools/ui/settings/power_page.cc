/*
 * Builds two rows, each a check box with a list of minutes, and ties them to two mode keys that
 * hold seconds, where 0 means off. Loading carries a stored value to its row, and OnCommand
 * carries a user's action back through Store. Both directions work from the same Source records,
 * whose handles Create sets, so Create has to run before the lists are filled or loaded.
 */
#include "KivTools/ui/settings/power_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr int kSecondsPerMinute = 60;

}  // namespace

void PowerPage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  m_battery.box =
      Add(kButtonClass, Translate(language, u"On battery power - Turn off device if not used for"),
          kMultiLineCheckBox, 20, 84, 145, 52);
  m_battery.list = Add(kComboBoxClass, u"", kDropDownList, 170, 94, 45, 100);
  m_external.box =
      Add(kButtonClass, Translate(language, u"On external power - Turn off device if not used for"),
          kMultiLineCheckBox, 20, 145, 145, 52);
  m_external.list = Add(kComboBoxClass, u"", kDropDownList, 170, 155, 45, 100);
}

void PowerPage::FillFixedLists(const ConfigFile&) {
  // These run without gaps from 1, which lets Position compute a battery position instead of
  // searching; a gap here would break that.
  FillList(m_battery.list, {u"1", u"2", u"3", u"4", u"5"});
  for (int minutes : kExternalPowerMinutes) {
    platform::ComboBoxAddString(m_external.list, ToText(minutes));
  }
}

// Whole minutes decide the position, so 90 seconds counts as 1 minute. The source is recognised by
// its address, so callers must pass the member itself, not a copy.
std::optional<int> PowerPage::Position(const Source& source, int seconds) const {
  const int minutes = seconds / kSecondsPerMinute;
  if (&source == &m_battery) {
    return minutes - 1;  // past the list: no selection
  }
  for (size_t position = 0; position < kExternalPowerMinutes.size(); ++position) {
    if (kExternalPowerMinutes[position] == minutes) {
      return static_cast<int>(position);
    }
  }
  return std::nullopt;
}

void PowerPage::Load(const Source& source, const ConfigFile& mode) {
  const int seconds = ReadsAs(mode.GetValue(source.key));
  SetChecked(source.box, seconds != 0);
  Enable(source.list, seconds != 0);
  if (seconds == 0) {
    platform::ComboBoxSetCurSel(source.list, source.offPosition);
  } else if (std::optional<int> position = Position(source, seconds)) {
    platform::ComboBoxSetCurSel(source.list, *position);
  }
}

std::vector<LoadStep> PowerPage::LoadSteps() {
  return {
      {m_battery.key, [this](const ConfigFile& mode) { Load(m_battery, mode); }},
      {m_external.key, [this](const ConfigFile& mode) { Load(m_external, mode); }},
  };
}

bool PowerPage::OnCommand(Hwnd control, uint16_t code) {
  for (const Source* source : {&m_battery, &m_external}) {
    if (control == source->box) {
      const bool on = IsChecked(source->box);
      Enable(source->list, on);
      if (on) {
        // Position 0 is "1" in both lists, which matches the 60 seconds stored below.
        platform::ComboBoxSetCurSel(source->list, 0);
      }
      Store(source->key, on ? u"60" : u"0");
      return true;
    }
    if (control == source->list) {
      if (code == platform::CBN_SELCHANGE) {
        Store(source->key, ReadsAs(SelectedText(source->list)) * kSecondsPerMinute);
      }
      // Other notifications of the list are claimed too, but store nothing.
      return true;
    }
  }
  return false;
}

}  // namespace kiv::settings
