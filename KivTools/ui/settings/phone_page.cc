/*
 * Edits the phone settings of the open mode. The load steps carry stored values to the controls,
 * and OnCommand carries each change back under its key. Ring tone and SIM code have no on/off key
 * of their own: an empty value means off, so their switches are derived from the text. The SIM
 * code passes through ApplyCodeMask in both directions, shown as stars and stored masked. Lists
 * are filled before loading, which selects by position or by text.
 */
#include "KivTools/ui/settings/phone_page.h"
#include "KivTools/modes/radio_settings.h"

#include "KivTools/config/language.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/settings/masked_code.h"
#include "KivTools/ui/settings/sound_lists.h"
#include "common/code_mask.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kRingModeKey = u"Ring Mode";
constexpr std::u16string_view kRingToneKey = u"Ring Tone";
constexpr std::u16string_view kAutoPickUpKey = u"AutoPickUp";
constexpr std::u16string_view kRingCountKey = u"NbRingPickUp";
constexpr std::u16string_view kSpeakerPhoneKey = u"SpeakerPhone";
constexpr size_t kSimCodeChars = 8;
// Centred, bordered; the code is shown as stars.
constexpr uint32_t kSimCodeField = kCentredEditBox | platform::ES_PASSWORD;

// The first entry after the first that begins with the text (ignoring
// case), wrapping round; else the first entry.
void SelectStartingWith(Hwnd list, std::u16string_view text) {
  int found = platform::ComboBoxFindString(list, 0, text);
  platform::ComboBoxSetCurSel(list, found < 0 ? 0 : found);
}

}  // namespace

void PhonePage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  m_ringType = Add(kComboBoxClass, u"", kDropDownList, 20, 78, 172, 100);
  m_inputPanel = Add(kButtonClass, u"abc", kPushButton, 198, 78, 30, 20);
  m_ringTone = Add(kComboBoxClass, u"", kSortedDropDownList, 20, 102, 190, 100);
  m_ringToneSwitch = Add(kButtonClass, u"", kCheckBox, 212, 102, 15, 20);
  m_simSwitch = Add(kButtonClass, Translate(language, u"Sim Code"), kCheckBox, 20, 124, 80, 20);
  m_simField = Add(platform::kEditClass, u"", kSimCodeField, 145, 124, 65, 18);
  // Limits what the user types; text set by the program is not cut.
  platform::EditLimitText(m_simField, kSimCodeChars);
  m_pickUpSwitch =
      Add(kButtonClass, Translate(language, u"AutoPickUp after"), kCheckBox, 20, 145, 120, 18);
  m_ringCount = Add(kComboBoxClass, u"", kDropDownList, 175, 145, 35, 90);
  m_ringsLabel =
      Add(platform::kStaticClass, Translate(language, u"Rings"), kStaticTabStop, 39, 160, 190, 18);
  m_speakerPhone = Add(kButtonClass, Translate(language, u"SpeakerPhone On Call"),
                       kMultiLineCheckBox, 20, 175, 205, 20);
}

void PhonePage::FillFixedLists(const ConfigFile& language) {
  // Position is the count minus one, which LoadPickUp relies on.
  FillList(m_ringCount, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"});
  platform::ComboBoxSetCurSel(m_ringCount, 0);
  // Added in table order to an unsorted list, so a position is also an index into kRingTypes. Only
  // the shown name is translated; OnCommand stores the script word.
  for (const RingType& type : kRingTypes) {
    platform::ComboBoxAddString(m_ringType, Translate(language, type.name));
  }
}

void PhonePage::FillRingTones() {
  FillRingToneList(m_ringTone);
}

std::vector<LoadStep> PhonePage::LoadSteps() {
  // Two steps read a second key as well: automatic pick-up also reads the ring count, and the SIM
  // code its length.
  return {
      {kRingToneKey, [this](const ConfigFile& mode) { LoadRingTone(mode); }},
      {kRingModeKey,
       [this](const ConfigFile& mode) {
         platform::ComboBoxSetCurSel(m_ringType, RingTypePosition(mode.GetValue(kRingModeKey)));
       }},
      {kAutoPickUpKey, [this](const ConfigFile& mode) { LoadPickUp(mode); }},
      {kSimCodeKey, [this](const ConfigFile& mode) { LoadSimCode(mode); }},
      {kSpeakerPhoneKey,
       [this](const ConfigFile& mode) {
         SetChecked(m_speakerPhone, mode.GetValue(kSpeakerPhoneKey) == u"1");
       }},
  };
}

void PhonePage::LoadRingTone(const ConfigFile& mode) {
  const std::u16string tone = mode.GetValue(kRingToneKey);
  SetChecked(m_ringToneSwitch, !tone.empty());
  Enable(m_ringTone, !tone.empty());
  if (tone.empty()) {
    platform::ComboBoxSetCurSel(m_ringTone, 0);
  } else {
    SelectStartingWith(m_ringTone, tone);
  }
}

void PhonePage::LoadPickUp(const ConfigFile& mode) {
  const bool on = mode.GetValue(kAutoPickUpKey) == u"1";
  SetChecked(m_pickUpSwitch, on);
  Enable(m_ringCount, on);
  if (on) {
    // A stored "3" selects position 2. While pick-up is off the count is not read and the list
    // keeps its selection.
    platform::ComboBoxSetCurSel(m_ringCount, ReadsAs(mode.GetValue(kRingCountKey)) - 1);
  }
}

void PhonePage::LoadSimCode(const ConfigFile& mode) {
  std::u16string code = ReadStoredCode(mode, kSimLenKey, kSimCodeKey);
  SetChecked(m_simSwitch, !code.empty());
  Enable(m_simField, !code.empty());
  ApplyCodeMask(code, code.size());
  // Setting the text clears the edit control's modify flag, so the change notification it causes
  // is ignored by SimCodeEdited and loading doesn't store anything.
  platform::SetWindowText(m_simField, code);
}

void PhonePage::Show(bool enabled) {
  // Comes first, so that the finer rules below have the last word on the dependent controls.
  ShowAll(enabled);
  const bool hasTone = !mode().GetValue(kRingToneKey).empty();
  Enable(m_ringTone, enabled && hasTone);
  if (!enabled) {
    // On the screen only: the stored "AutoPickUp" stays.
    SetChecked(m_pickUpSwitch, false);
  }
  // Reads the switch after it may have been cleared above. Once the page has been disabled,
  // enabling it again leaves the count greyed until pick-up is checked.
  Enable(m_ringCount, enabled && IsChecked(m_pickUpSwitch));
  Enable(m_simField, enabled && IsChecked(m_simSwitch));
}

bool PhonePage::OnCommand(Hwnd control, uint16_t code) {
  const bool selection = code == platform::CBN_SELCHANGE;
  if (control == m_ringType) {
    if (selection) {
      int position = platform::ComboBoxGetCurSel(m_ringType);
      // The position is -1 when nothing is selected, which must not become an index.
      if (position >= 0 && position < static_cast<int>(kRingTypes.size())) {
        Store(kRingModeKey, kRingTypes[static_cast<size_t>(position)].script);
      }
    }
  } else if (control == m_ringTone) {
    if (selection) {
      Store(kRingToneKey, SelectedText(m_ringTone));
    }
  } else if (control == m_ringCount) {
    if (selection) {
      Store(kRingCountKey, SelectedText(m_ringCount));
    }
  } else if (control == m_ringToneSwitch) {
    RingToneSwitched();
  } else if (control == m_pickUpSwitch) {
    PickUpSwitched();
  } else if (control == m_simSwitch) {
    SimCodeSwitched();
  } else if (control == m_simField) {
    // Called for every notification of the field, not just edits; SimCodeEdited sorts them out by
    // the modify flag.
    SimCodeEdited();
  } else if (control == m_speakerPhone) {
    Store(kSpeakerPhoneKey, IsChecked(m_speakerPhone) ? u"1" : u"0");
  } else if (control == m_inputPanel) {
    host().ToggleInputPanel(m_simField);
  } else {
    // The label's notifications are claimed but do nothing; an unknown control is reported as not
    // handled.
    return control == m_ringsLabel;
  }
  return true;
}

void PhonePage::RingToneSwitched() {
  const bool on = IsChecked(m_ringToneSwitch);
  Enable(m_ringTone, on);
  // Switching on stores the tone already selected, with no need to choose one; switching off
  // stores the empty text that LoadRingTone reads as off.
  Store(kRingToneKey, on ? SelectedText(m_ringTone) : u"");
}

void PhonePage::PickUpSwitched() {
  const bool on = IsChecked(m_pickUpSwitch);
  Enable(m_ringCount, on);
  // The ring count is not written here, only when a count is chosen.
  Store(kAutoPickUpKey, on ? u"1" : u"0");
}

void PhonePage::SimCodeSwitched() {
  if (IsChecked(m_simSwitch)) {
    // Enabled before the focus moves, since a disabled window can't take the keyboard. Nothing is
    // stored until a code is typed.
    Enable(m_simField, true);
    platform::SetFocus(m_simField);
    return;
  }
  Enable(m_simField, false);
  platform::SetWindowText(m_simField, u"");
  host().MarkChanged();
  // Needed besides emptying the field, because text set by the program doesn't pass
  // SimCodeEdited's modify check.
  ClearMaskedCode(mode(), kSimLenKey, kSimCodeKey);
}

void PhonePage::SimCodeEdited() {
  if (!platform::EditGetModify(m_simField)) {
    return;
  }
  std::u16string code = platform::GetWindowText(m_simField, kSimCodeChars);
  // Masks the typed text before it reaches the mode; LoadSimCode applies the same mask to show it
  // again.
  ApplyCodeMask(code, code.size());
  host().MarkChanged();
  StoreMaskedCode(mode(), kSimLenKey, kSimCodeKey, code);
}

}  // namespace kiv::settings
