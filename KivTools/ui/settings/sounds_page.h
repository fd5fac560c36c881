// "Sounds": which system sounds are on, stored as the bits of "Sound".
#pragma once

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// The three bits are distinct and add up to 7, the highest value the page accepts when loading; 6,
// for example, is events and programs without notifications.
inline constexpr int kEventSoundsBit = 4;
inline constexpr int kProgramSoundsBit = 2;
inline constexpr int kNotificationSoundsBit = 1;

class SoundsPage : public SettingsPage {
 public:
  explicit SoundsPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Sounds"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"Enablesound"; }
  int FrameHeight() const override { return 130; }
  void Create(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  // Showing an enabled page also enables "Notifications" while "Programs" is unchecked, which is
  // how the value 5 can be made.
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  // The handles stay None until Create has run.
  platform::Hwnd m_events = platform::Hwnd::None;
  platform::Hwnd m_programs = platform::Hwnd::None;
  platform::Hwnd m_notifications = platform::Hwnd::None;
};

}  // namespace kiv::settings
