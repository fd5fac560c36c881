// "Phone": ring type, ring tone, SIM code, automatic pick-up and the
// speakerphone on calls.
#pragma once

#include <string_view>

#include "KivTools/rules/ring_types.h"
#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// Links the phone controls to the keys of the open mode: Create makes them, the two fill methods
// supply the list entries, the load steps set them from the mode, and OnCommand stores changes.
// Filling has to come before loading, or there is nothing to select. The page keeps no copy of the
// settings, only window handles, so state lives in the controls and the mode.
class PhonePage : public SettingsPage {
 public:
  explicit PhonePage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Phone"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableRing"; }
  int FrameHeight() const override { return 140; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  // At opening, after the notification sounds.
  void FillRingTones();
  std::vector<LoadStep> LoadSteps() override;
  // Goes beyond showing all controls: the tone, count and code fields also depend on their own
  // switches or stored values.
  void Show(bool enabled) override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  void LoadRingTone(const ConfigFile& mode);
  void LoadPickUp(const ConfigFile& mode);
  void LoadSimCode(const ConfigFile& mode);
  void RingToneSwitched();
  void PickUpSwitched();
  void SimCodeSwitched();
  void SimCodeEdited();

  platform::Hwnd m_ringType = platform::Hwnd::None;
  platform::Hwnd m_inputPanel = platform::Hwnd::None;
  platform::Hwnd m_ringTone = platform::Hwnd::None;
  platform::Hwnd m_ringToneSwitch = platform::Hwnd::None;
  platform::Hwnd m_simSwitch = platform::Hwnd::None;
  platform::Hwnd m_simField = platform::Hwnd::None;
  platform::Hwnd m_pickUpSwitch = platform::Hwnd::None;
  platform::Hwnd m_ringCount = platform::Hwnd::None;
  platform::Hwnd m_ringsLabel = platform::Hwnd::None;
  platform::Hwnd m_speakerPhone = platform::Hwnd::None;
};

}  // namespace kiv::settings
