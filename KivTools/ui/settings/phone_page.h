// "Phone": ring type, ring tone, SIM code, automatic pick-up and the
// speakerphone on calls.
#pragma once

#include <array>
#include <string_view>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

struct RingType {
  std::u16string_view name;
  std::u16string_view script;  // the stored "Ring Mode"
};

// Position 0 ("No Change") stores "", which leaves the device's ring type.
inline constexpr std::array<RingType, 18> kRingTypes{{
    {u"No Change", u""},
    {u"Display", u"a"},
    {u"Flash", u"af1w60f0"},
    {u"Ring", u"apw3r"},
    {u"Ring Once", u"ap"},
    {u"Increasing Ring", u"c50apw3c150r"},
    {u"Vibrate Then Ring", u"v3w3apw3r"},
    {u"Vibrate", u"av3w3r"},
    {u"Short Vibrate", u"av1w3r"},
    {u"Vibrate Long Then Ring", u"v3w3v3w3apw3r"},
    {u"Vibrate And Ring", u"av0pw3r"},
    {u"Increasing Ring And Vibrate", u"c50apv3w3c150r"},
    {u"Fast Vibrate And Flash", u"af1v1w1f0r"},
    {u"Short Vibrate And Ring", u"av1w2v1w2v1w2p"},
    {u"Continuous Vibration", u"av3w0r"},
    {u"Continuous Ring", u"av0pr"},
    {u"Vibrate And Ring Once", u"av0pw3"},
    {u"Vibrate Once", u"av1w1"},
}};

// The ring type position of a stored "Ring Mode" (ignoring case); 0 for an
// empty or unknown one.
int RingTypePosition(std::u16string_view script);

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
  void Show(bool enabled) override;
  bool Command(platform::Hwnd control, uint16_t code) override;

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
