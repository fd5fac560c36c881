// "Communication": phone radio, Bluetooth, headset, Wi-Fi and packet data,
// each a list whose position is stored.
#pragma once

#include <array>
#include <vector>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// The table at the end defines the whole page: a row added there gets a list, a load step and
// storing without further code, though the array size and the frame height have to allow for it.
class CommunicationPage : public SettingsPage {
 public:
  explicit CommunicationPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Communication"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableRadioBT"; }
  int FrameHeight() const override { return 145; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  struct Setting {
    std::u16string_view key;
    // English texts, translated when the list is filled. Their order is part of the file format,
    // because the position is what gets stored: "No Change" is 3 for the radio but 2 for the
    // headset.
    std::vector<std::u16string_view> entries;
    platform::Hwnd list = platform::Hwnd::None;
  };
  // Rows appear on the page from top to bottom in this order.
  std::array<Setting, 5> m_settings{{
      {u"Radio State", {u"Radio Off", u"Radio On", u"Radio Off/On", u"No Change"}},
      {u"BT State",
       {u"BT Off", u"BT Connectable (MS)", u"BT Discoverable (MS)", u"No Change",
        u"BT On (Widcomm)", u"Turn on BT/Headset On Call (MS)",
        u"Turn on BT/Headset On Call (Widcomm)"}},
      {u"Headset State", {u"Headset Off", u"Headset On", u"No Change"}},
      {u"Wifi State", {u"Wifi Off", u"Wifi On", u"No Change"}},
      {u"GPRS State", {u"GPRS Off", u"GPRS On", u"No Change"}},
  }};
};

}  // namespace kiv::settings
