// The cells that select the mode: the cells the phone reported (the cell
// log) and the mode's own, stored as "CellLacID".
#pragma once

#include "KivTools/switching/cell_switch.h"
#include "KivTools/ui/settings/switch_sub_page.h"

namespace kiv::settings {

class SwitchLocationView : public SwitchSubPage {
 public:
  // Every report line takes at least 10 bytes ("0:0 : 0-0" and a line end),
  // so a cell log the system keeps below its limit fits whole; of a longer
  // one (written by hand) the newest lines are shown.
  static constexpr size_t kMaxAvailableRows = kCellLogLimit / 10 + 1;

  using SwitchSubPage::SwitchSubPage;

  std::u16string_view EnableKey() const override { return u"EnableLocation"; }
  void Create(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  void LoadCellLog();
  void EmptyRules() override;
  void FillRules(const ConfigFile& mode) override;
  void AddCell();
  void StoreCells() const;
  void Clean();

  platform::Hwnd m_available = platform::Hwnd::None;
  platform::Hwnd m_set = platform::Hwnd::None;
  platform::Hwnd m_clean = platform::Hwnd::None;
  platform::Hwnd m_plus = platform::Hwnd::None;
  platform::Hwnd m_minus = platform::Hwnd::None;
};

}  // namespace kiv::settings
