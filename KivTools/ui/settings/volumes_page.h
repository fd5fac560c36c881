// "Volumes": the system, phone and speaker volume levels 0 to 5.
#pragma once

#include <array>

#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

class VolumesPage : public SettingsPage {
 public:
  explicit VolumesPage(PageHost& host) : SettingsPage(host) {}

  std::u16string_view Name() const override { return u"Volumes"; }
  std::optional<std::u16string_view> EnableKey() const override { return u"EnableVolume"; }
  int FrameHeight() const override { return 120; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowAll(enabled); }
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  // One row of the page. The key is both the English label text, translated for display, and the
  // name under which the level is read and stored.
  struct Volume {
    std::u16string_view key;
    // None until Create makes the drop-down.
    platform::Hwnd list = platform::Hwnd::None;
  };
  // Array order is the order of the rows from top to bottom.
  std::array<Volume, 3> m_volumes{{{u"System Volume"}, {u"Phone Volume"}, {u"Speaker Volume"}}};
};

}  // namespace kiv::settings
