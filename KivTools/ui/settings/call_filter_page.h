// "Call Filter": whether calls are blocked or accepted by default, whether
// unknown callers get through, and the mode's number list.
#pragma once

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

class CallFilterPage : public SettingsPage {
 public:
  explicit CallFilterPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Call Filter"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableTransfer"; }
  int FrameHeight() const override { return 120; }
  void Create(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  enum class Default { BlockAll, AcceptAll };
  // Checks one box, unchecks the other and names the list the button opens.
  void ShowDefault(Default choice) const;
  void ChooseDefault(Default choice) const;

  platform::Hwnd m_blockAll = platform::Hwnd::None;
  platform::Hwnd m_acceptAll = platform::Hwnd::None;
  platform::Hwnd m_acceptUnknown = platform::Hwnd::None;
  platform::Hwnd m_numberList = platform::Hwnd::None;
  std::u16string m_acceptedCaption;
  std::u16string m_blockedCaption;
};

}  // namespace kiv::settings
