/*
 * Edits one notification block of the open mode at a time. The event list picks the block; loading
 * spreads its values over the switches, the duration list and the sound list, and a change to one
 * of these writes the whole block back from all of them. The lists must be filled before a block
 * is loaded, because loading only selects among existing entries.
 */
#include "KivTools/ui/settings/notifications_page.h"

#include "KivTools/config/language.h"
#include "KivTools/config/notification_blocks.h"
#include "KivTools/ui/settings/sound_lists.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/sound.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr uint32_t kRepeatRangeEnd = 31;
constexpr uint32_t kSwitchRangeEnd = 15;

}  // namespace

// The subtraction is unsigned, so an Options value below the base wraps to a huge number and shows
// no bits. For the base plus 0x1F, 31 is in the repeat range, which leaves 15 for the other four
// switches; for the base plus 0x20, 32 is outside both ranges and gives 0.
uint32_t ShownNotificationBits(int options) {
  uint32_t value = static_cast<uint32_t>(options) - kNotificationBase;
  uint32_t bits = 0;
  if (value >= kRepeatBit && value <= kRepeatRangeEnd) {
    bits |= kRepeatBit;
    value -= kRepeatBit;
  }
  if (value >= 1 && value <= kSwitchRangeEnd) {
    bits |= value;
  }
  return bits;
}

void NotificationsPage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  auto text = [&language](std::u16string_view english) { return Translate(language, english); };
  // The indexes into m_switches must follow the bit order of its initialiser in the header, or a
  // label would stand for another switch's bit.
  m_events = Add(kComboBoxClass, u"", kDropDownList, 20, 78, 200, 150);
  m_switches[0].box = Add(kButtonClass, text(u"Play Sound"), kCheckBox, 20, 102, 90, 20);
  m_sounds = Add(kComboBoxClass, u"", kSortedDropDownList, 120, 102, 100, 140);
  m_switches[1].box = Add(kButtonClass, text(u"Repeat"), kCheckBox, 40, 124, 120, 20);
  m_play = Add(kButtonClass, u">", kPushButton, 200, 124, 20, 18);
  m_switches[2].box = Add(kButtonClass, text(u"Display"), kCheckBox, 20, 146, 120, 20);
  m_switches[3].box = Add(kButtonClass, text(u"Vibrate"), kCheckBox, 150, 146, 70, 20);
  m_switches[4].box = Add(kButtonClass, text(u"Flash for"), kCheckBox, 20, 168, 110, 20);
  m_durations = Add(kComboBoxClass, u"", kDropDownList, 136, 168, 85, 150);
}

void NotificationsPage::FillFixedLists(const ConfigFile& language) {
  // Entries must stay in step with kFlashDurations, as the position alone links them: "15 minutes"
  // is position 3, and kFlashDurations[3] is 15.
  FillList(m_durations,
           {u"No Limit", u"5 minutes", u"10 minutes", u"15 minutes", u"20 minutes", u"30 minutes",
            u"45 minutes", u"60 minutes"},
           &language);
  platform::ComboBoxSetCurSel(m_durations, 0);
}

void NotificationsPage::FillSounds() {
  FillNotificationSoundList(m_sounds);
}

std::vector<LoadStep> NotificationsPage::LoadSteps() {
  // Loading brings the mode's blocks in line with the device's events,
  // which changes the open text.
  return {{kNotificationBlocksStep, [this](const ConfigFile&) { LoadBlocks(mode()); }}};
}

void NotificationsPage::LoadBlocks(ConfigFile& file) {
  AddDeviceNotifications(file);
  // Read before the reset, which drops the selection along with the entries.
  const int remembered = platform::ComboBoxGetCurSel(m_events);
  platform::ComboBoxResetContent(m_events);
  for (const std::u16string& name : NotificationBlockNames(file, file.CountNotifications())) {
    platform::ComboBoxAddString(m_events, name);
  }
  platform::ComboBoxSetCurSel(m_events, remembered < 0 ? 0 : remembered);
  // Selecting from code sends no CBN_SELCHANGE, so the controls are loaded by hand.
  LoadNotificationControls(SelectedText(m_events));
}

void NotificationsPage::LoadNotificationControls(std::u16string_view name) {
  if (name.empty()) {
    return;  // no block to show
  }
  std::optional<NotificationValues> values = ReadOrAddNotification(mode(), name, u"");
  if (!values) {
    return;
  }
  const uint32_t bits = ShownNotificationBits(values->options);
  for (const Switch& item : m_switches) {
    SetChecked(item.box, (bits & item.bit) != 0);
  }
  // A duration missing from the table, such as 7, leaves the list's selection as it was.
  for (size_t position = 0; position < kFlashDurations.size(); ++position) {
    if (kFlashDurations[position] == values->duration) {
      platform::ComboBoxSetCurSel(m_durations, static_cast<int>(position));
    }
  }
  // Matches by prefix, starting after entry 0 and wrapping round to it; an unknown sound falls
  // back to entry 0.
  int sound = platform::ComboBoxFindString(m_sounds, 0, values->wave);
  platform::ComboBoxSetCurSel(m_sounds, sound < 0 ? 0 : sound);
}

void NotificationsPage::StoreNotificationFromControls() {
  NotificationBlock block;
  block.name = SelectedText(m_events);
  if (block.name.empty()) {
    return;  // without a block the switches store nothing
  }
  uint32_t options = kNotificationBase;
  for (const Switch& item : m_switches) {
    if (IsChecked(item.box)) {
      options |= item.bit;
    }
  }
  // With Play Sound and Vibrate checked this is 0x40000003. With none checked the bare base is
  // stored, which ShownNotificationBits reads back as no switches.
  block.options = static_cast<int>(options);
  int duration = platform::ComboBoxGetCurSel(m_durations);
  block.duration = duration >= 0 ? kFlashDurations[static_cast<size_t>(duration)] : 0;
  block.wave = SelectedText(m_sounds);
  SetNotificationValues(mode(), block);
}

bool NotificationsPage::IsSwitch(Hwnd control) const {
  for (const Switch& item : m_switches) {
    if (item.box == control) {
      return true;
    }
  }
  return false;
}

// A list's other notifications, such as opening or closing, are claimed without any effect; only a
// new selection counts.
bool NotificationsPage::OnCommand(Hwnd control, uint16_t code) {
  const bool selection = code == platform::CBN_SELCHANGE;
  if (control == m_events) {
    if (selection) {
      host().MarkChanged();
      LoadNotificationControls(SelectedText(m_events));
    }
  } else if (control == m_sounds || control == m_durations) {
    if (selection) {
      host().MarkChanged();
      StoreNotificationFromControls();
    }
  } else if (IsSwitch(control)) {
    host().MarkChanged();
    StoreNotificationFromControls();
  } else if (control == m_play) {
    // The list holds bare names, so "alarm2" plays \windows\alarm2.wav. SND_ASYNC returns at once
    // and keeps the page responsive.
    platform::PlaySound(Format(u"\\windows\\%s.wav", {SelectedText(m_sounds)}),
                        platform::SND_ASYNC);
  } else {
    return false;
  }
  return true;
}

}  // namespace kiv::settings
