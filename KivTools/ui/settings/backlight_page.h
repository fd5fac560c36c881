// "Backlight Battery" and "Backlight Power": the backlight time-out, light
// on tap and brightness, on battery and on external power. The brightness
// switches of the two pages go on and off together.
#pragma once

#include <vector>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

enum class PowerSource { Battery, External };

// Seconds of a battery time-out entry: "30 sec" 30, "10 sec" 10, else its
// leading number of minutes.
int BatteryTimeoutSeconds(std::u16string_view entry);
// The battery list position of stored seconds; none for other values.
std::optional<int> BatteryTimeoutPosition(int seconds);

class BacklightPage : public SettingsPage {
 public:
  BacklightPage(PageHost& host, PowerSource source) : SettingsPage(host), m_source(source) {}

  // The other source's page, whose brightness switch follows this one's.
  void Link(BacklightPage& other) { m_other = &other; }

  std::u16string_view Name() const override;
  std::optional<std::u16string_view> EnableKey() const override;
  int FrameHeight() const override { return 145; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  struct Keys {
    std::u16string_view timeout;
    std::u16string_view tap;
    std::u16string_view brightness;
  };
  Keys keys() const;
  bool OnBattery() const { return m_source == PowerSource::Battery; }
  void LoadTimeout(const ConfigFile& mode);
  void LoadBrightness(const ConfigFile& mode);
  void TimeoutSwitched();
  void TimeoutChosen();
  void BrightnessSwitched();

  PowerSource m_source;
  BacklightPage* m_other = nullptr;
  platform::Hwnd m_timeoutSwitch = platform::Hwnd::None;
  platform::Hwnd m_timeouts = platform::Hwnd::None;
  platform::Hwnd m_tap = platform::Hwnd::None;
  platform::Hwnd m_label = platform::Hwnd::None;
  platform::Hwnd m_brightnessSwitch = platform::Hwnd::None;
  platform::Hwnd m_brightness = platform::Hwnd::None;
};

}  // namespace kiv::settings
