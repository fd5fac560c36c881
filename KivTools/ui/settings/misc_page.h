// "Miscellaneous": the device password, a number to call, a sound to play,
// the screen state and a program to start.
#pragma once

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// Positions of the password list, stored as "PasswordState".
enum class PasswordChoice { Deactivate = 0, Activate = 1, NoChange = 2 };

class MiscPage : public SettingsPage {
 public:
  explicit MiscPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Miscellaneous"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableProgramRun"; }
  int FrameHeight() const override { return 145; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  void PasswordFlow();
  // The file browser's path (empty when cancelled or filtered out) becomes
  // the list's only entry and the key's value.
  void PickInto(platform::Hwnd list, std::u16string_view filter, std::u16string_view key);

  platform::Hwnd m_passwordLabel = platform::Hwnd::None;
  platform::Hwnd m_password = platform::Hwnd::None;
  platform::Hwnd m_number = platform::Hwnd::None;
  platform::Hwnd m_inputPanel = platform::Hwnd::None;
  platform::Hwnd m_sound = platform::Hwnd::None;
  platform::Hwnd m_playSound = platform::Hwnd::None;
  platform::Hwnd m_screen = platform::Hwnd::None;
  platform::Hwnd m_program = platform::Hwnd::None;
  platform::Hwnd m_startProgram = platform::Hwnd::None;
};

}  // namespace kiv::settings
