// The mode's calendar rules: a target mode, a busy status and a category,
// stored as "Calendar Rule".
#pragma once

#include "KivTools/ui/settings/switch_sub_page.h"

namespace kiv::settings {

class SwitchCalendarView : public SwitchSubPage {
 public:
  using SwitchSubPage::SwitchSubPage;

  std::u16string_view EnableKey() const override { return u"EnableOutlook"; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  // The categories of the calendar's appointments; reads the store.
  void FillCategories();
  std::vector<LoadStep> LoadSteps() override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  void EmptyRules() override;
  void FillRules(const ConfigFile& mode) override;
  void AddRule();
  void StoreRules() const;
  std::u16string StatusText(int code) const;
  int StatusCode(std::u16string_view text) const;

  std::vector<ListedMode> m_modes;
  platform::Hwnd m_modeList = platform::Hwnd::None;
  platform::Hwnd m_statusList = platform::Hwnd::None;
  platform::Hwnd m_categoryBox = platform::Hwnd::None;
  platform::Hwnd m_list = platform::Hwnd::None;
  platform::Hwnd m_plus = platform::Hwnd::None;
  platform::Hwnd m_minus = platform::Hwnd::None;
  platform::Hwnd m_keyboard = platform::Hwnd::None;
};

}  // namespace kiv::settings
