// "Power": the automatic power-off times on battery and on external power.
#pragma once

#include <array>
#include <optional>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

// Minutes of the external power list, by position.
inline constexpr std::array<int, 6> kExternalPowerMinutes{1, 2, 5, 10, 15, 30};

class PowerPage : public SettingsPage {
 public:
  explicit PowerPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Power"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnablePower"; }
  int FrameHeight() const override { return 140; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  struct Source {
    std::u16string_view key;
    int offPosition;  // selected while the switch is off
    platform::Hwnd box = platform::Hwnd::None;
    platform::Hwnd list = platform::Hwnd::None;
  };
  // The list position of stored seconds; none leaves the selection.
  std::optional<int> Position(const Source& source, int seconds) const;
  void Load(const Source& source, const ConfigFile& mode);

  Source m_battery{u"PowerBatt", 2};
  Source m_external{u"PowerAC", 4};
};

}  // namespace kiv::settings
