/*
 * Runs the backlight settings page for one power source; the source given at construction picks
 * the keys, the captions and the time-out list. Stored values reach the controls through the load
 * steps, and user actions come back through OnCommand, which stores the new value under this
 * page's keys. Time-outs are stored in seconds, while brightness is stored as its list position,
 * with empty text for off. Show works from the stored values to decide which lists can be used.
 * Linked pages share only the check mark of the brightness switch.
 */
#include "KivTools/ui/settings/backlight_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

// Holds the time chosen on the battery page while its time-out switch is off, and "0" once one is
// chosen with the switch on.
constexpr std::u16string_view kUncheckedBatteryKey = u"BatteryTimeoutUncheckedBatt";
// Chosen when the switch is turned on, and shown for a stored level outside the list.
constexpr int kBrightnessOnSwitch = 3;
constexpr int kBrightnessLevels = 11;
// Selected when the time-out is off: "1 min" on battery, "3 min" on power.
constexpr int kTimeoutOffPosition = 2;
constexpr int kSecondsPerMinute = 60;

}  // namespace

// Looks for "30" and "10" anywhere in the text, which works because the battery list's minute
// entries stop at 5. An entry such as "10 min" would be read as 10 seconds.
int BatteryTimeoutSeconds(std::u16string_view entry) {
  if (entry.find(u"30") != std::u16string_view::npos) {
    return 30;
  }
  if (entry.find(u"10") != std::u16string_view::npos) {
    return 10;
  }
  return ReadsAs(entry) * kSecondsPerMinute;
}

std::optional<int> BatteryTimeoutPosition(int seconds) {
  if (seconds == 10) {
    return 0;
  }
  if (seconds == 30) {
    return 1;
  }
  // The two entries in seconds come first, so minutes start at position 2: 300 / 60 = 5 gives 6.
  // Both 45 (0 minutes) and 360 (6 minutes) fall outside the list.
  const int minutes = seconds / kSecondsPerMinute;
  if (minutes >= 1 && minutes <= 5) {
    return minutes + 1;
  }
  return std::nullopt;
}

std::u16string_view BacklightPage::Name() const {
  return OnBattery() ? u"Backlight Battery" : u"Backlight Power";
}

std::optional<std::u16string_view> BacklightPage::EnableKey() const {
  return OnBattery() ? u"EnableBckLightBatt" : u"EnableBckLightAC";
}

// Spelled out in full because the names follow no single pattern: "AC" ends two of the external
// keys but begins the third.
BacklightPage::Keys BacklightPage::keys() const {
  if (OnBattery()) {
    return {u"BatteryTimeout", u"BacklightOnTap", u"Brightness"};
  }
  return {u"BatteryTimeoutAC", u"BacklightOnTapAC", u"ACBrightness"};
}

void BacklightPage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  std::u16string_view caption = OnBattery() ? u"Turn Backlight off after (on battery)"
                                            : u"Turn Backlight off after (on power)";
  m_timeoutSwitch =
      Add(kButtonClass, Translate(language, caption), kMultiLineCheckBox, 20, 70, 200, 40);
  m_timeouts = Add(kComboBoxClass, u"", kDropDownList, 40, 110, 80, 100);
  m_tap = Add(kButtonClass, Translate(language, u"Turn backlight on with screen tap"),
              kMultiLineCheckBox, 20, 135, 200, 40);
  // The brightness switch has no caption of its own; this label stands beside it.
  m_label = Add(platform::kStaticClass, Translate(language, u"Brightness level"), kStaticText, 42,
                180, 120, 20);
  m_brightnessSwitch = Add(kButtonClass, u"", kMultiLineCheckBox, 20, 178, 20, 20);
  m_brightness = Add(kComboBoxClass, u"", kDropDownList, 180, 178, 40, 120);
}

void BacklightPage::FillFixedLists(const ConfigFile&) {
  // The order is relied on elsewhere: BatteryTimeoutPosition counts on the battery entries
  // standing like this, and on external power position p means p + 1 minutes.
  if (OnBattery()) {
    FillList(m_timeouts, {u"10 sec", u"30 sec", u"1 min", u"2 min", u"3 min", u"4 min", u"5 min"});
  } else {
    for (int minutes = 1; minutes <= 10; ++minutes) {
      platform::ComboBoxAddString(m_timeouts, Format(u"%d min", {minutes}));
    }
  }
  for (int level = 0; level < kBrightnessLevels; ++level) {
    platform::ComboBoxAddString(m_brightness, ToText(level));
  }
}

std::vector<LoadStep> BacklightPage::LoadSteps() {
  // Captured by value below, since the steps run after this method has returned.
  const Keys k = keys();
  return {
      {k.brightness, [this](const ConfigFile& mode) { LoadBrightness(mode); }},
      {k.timeout, [this](const ConfigFile& mode) { LoadTimeout(mode); }},
      {k.tap,
       [this, k](const ConfigFile& mode) {
         SetChecked(m_tap, ReadsAs(mode.GetValue(k.tap)) != 0);
       }},
  };
}

void BacklightPage::LoadTimeout(const ConfigFile& mode) {
  const int seconds = ReadsAs(mode.GetValue(keys().timeout));
  SetChecked(m_timeoutSwitch, seconds != 0);
  Enable(m_timeouts, seconds != 0);
  if (seconds == 0) {
    platform::ComboBoxSetCurSel(m_timeouts, kTimeoutOffPosition);
  } else if (OnBattery()) {
    // A time without an entry, such as 45, leaves the list's selection untouched.
    if (std::optional<int> position = BatteryTimeoutPosition(seconds)) {
      platform::ComboBoxSetCurSel(m_timeouts, *position);
    }
  } else {
    // 600 gives 600 / 60 - 1 = 9. Less than a minute gives -1, which clears the selection.
    platform::ComboBoxSetCurSel(m_timeouts, seconds / kSecondsPerMinute - 1);
  }
}

void BacklightPage::LoadBrightness(const ConfigFile& mode) {
  const std::u16string value = mode.GetValue(keys().brightness);
  SetChecked(m_brightnessSwitch, !value.empty());
  // Empty means the switch is off, while "0" is a real level, so the text is tested before it is
  // read as a number.
  if (value.empty()) {
    Enable(m_brightness, false);
    return;
  }
  const int level = ReadsAs(value);
  platform::ComboBoxSetCurSel(
      m_brightness, level >= 0 && level < kBrightnessLevels ? level : kBrightnessOnSwitch);
}

void BacklightPage::Show(bool enabled) {
  ShowAll(enabled);
  // Set after ShowAll, so that each list's own condition has the last word. The time-out is
  // compared as text: an empty value leaves the list usable although LoadTimeout unchecks the
  // switch.
  Enable(m_timeouts, enabled && mode().GetValue(keys().timeout) != u"0");
  Enable(m_brightness, enabled && !mode().GetValue(keys().brightness).empty());
}

// Returns whether the control belongs to this page. A list also reports events other than a new
// selection; those count as handled but store nothing.
bool BacklightPage::OnCommand(Hwnd control, uint16_t code) {
  const bool selection = code == platform::CBN_SELCHANGE;
  if (control == m_timeoutSwitch) {
    TimeoutSwitched();
  } else if (control == m_timeouts) {
    if (selection) {
      TimeoutChosen();
    }
  } else if (control == m_tap) {
    Store(keys().tap, IsChecked(m_tap) ? u"1" : u"0");
  } else if (control == m_brightnessSwitch) {
    BrightnessSwitched();
  } else if (control == m_brightness) {
    if (selection) {
      Store(keys().brightness, platform::ComboBoxGetCurSel(m_brightness));
    }
  } else {
    return control == m_label;
  }
  return true;
}

void BacklightPage::TimeoutSwitched() {
  const bool on = IsChecked(m_timeoutSwitch);
  Enable(m_timeouts, on);
  if (!on) {
    Store(keys().timeout, u"0");
    return;
  }
  // Position 0 is "10 sec" on battery and "1 min" on external power, and the stored seconds must
  // agree with it.
  platform::ComboBoxSetCurSel(m_timeouts, 0);
  Store(keys().timeout, OnBattery() ? u"10" : u"60");
}

void BacklightPage::TimeoutChosen() {
  const int position = platform::ComboBoxGetCurSel(m_timeouts);
  if (!OnBattery()) {
    // Position 4 is "5 min" and stores 300.
    Store(keys().timeout, (position + 1) * kSecondsPerMinute);
    return;
  }
  const int seconds = BatteryTimeoutSeconds(SelectedText(m_timeouts));
  // The chosen time goes to one of the two keys and "0" to the other, so a choice made with the
  // switch off is kept without turning the time-out on.
  if (IsChecked(m_timeoutSwitch)) {
    Store(kUncheckedBatteryKey, u"0");
    Store(keys().timeout, seconds);
  } else {
    Store(kUncheckedBatteryKey, seconds);
    Store(keys().timeout, u"0");
  }
}

void BacklightPage::BrightnessSwitched() {
  const bool on = IsChecked(m_brightnessSwitch);
  // Only the other page's check mark follows; its list and its stored brightness stay as they are.
  // Without a linked page there is nothing to update.
  if (m_other != nullptr) {
    SetChecked(m_other->m_brightnessSwitch, on);
  }
  Enable(m_brightness, on);
  if (!on) {
    Store(keys().brightness, u"");
    return;
  }
  // Switching on starts from the fixed level, not from the one stored before switching off.
  platform::ComboBoxSetCurSel(m_brightness, kBrightnessOnSwitch);
  Store(keys().brightness, kBrightnessOnSwitch);
}

}  // namespace kiv::settings
