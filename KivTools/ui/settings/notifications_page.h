// "Notifications": the mode's notification blocks, one event at a time.
#pragma once

#include <array>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// The Options bits the page's switches stand for, above bit 30.
inline constexpr uint32_t kNotificationBase = 0x40000000;
inline constexpr uint32_t kPlaySoundBit = 0x01;
inline constexpr uint32_t kVibrateBit = 0x02;
inline constexpr uint32_t kFlashBit = 0x04;
inline constexpr uint32_t kDisplayBit = 0x08;
inline constexpr uint32_t kRepeatBit = 0x10;

// Minutes of the flash duration list, by position.
inline constexpr std::array<int, 8> kFlashDurations{0, 5, 10, 15, 20, 30, 45, 60};

// The switch bits a stored Options value shows: none unless it is the base
// plus 1 to 31.
uint32_t ShownNotificationBits(int options);

class NotificationsPage : public SettingsPage {
 public:
  explicit NotificationsPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Notifications"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableNotifs"; }
  int FrameHeight() const override { return 137; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  // At opening, after the fixed lists.
  void FillSounds();
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  struct Switch {
    uint32_t bit;
    platform::Hwnd box = platform::Hwnd::None;
  };

  void LoadBlocks(ConfigFile& mode);
  void LoadNotificationControls(std::u16string_view name);
  void StoreNotificationFromControls();
  bool IsSwitch(platform::Hwnd control) const;

  platform::Hwnd m_events = platform::Hwnd::None;
  platform::Hwnd m_sounds = platform::Hwnd::None;
  platform::Hwnd m_play = platform::Hwnd::None;
  platform::Hwnd m_durations = platform::Hwnd::None;
  std::array<Switch, 5> m_switches{
      {{kPlaySoundBit}, {kRepeatBit}, {kDisplayBit}, {kVibrateBit}, {kFlashBit}}};
};

}  // namespace kiv::settings
