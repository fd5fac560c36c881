// The mode's weekly switch times: day buttons, a time picker and the rule
// list, stored as "Switch Time".
#pragma once

#include <array>

#include "KivTools/ui/settings/switch_sub_page.h"

namespace kiv::settings {

class SwitchTimeView : public SwitchSubPage {
 public:
  using SwitchSubPage::SwitchSubPage;

  std::u16string_view EnableKey() const override { return u"EnableProgrammedSwitches"; }
  void Create(const ConfigFile& language) override;
  std::vector<LoadStep> LoadSteps() override;
  // A half-entered rule is lost with every showing of the page.
  void OnPageShown() override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;

 private:
  // Each row's days as digits "1" (Monday) to "7": the label texts may be
  // longer than one character, so the days are not read back from them.
  void InsertRow(std::u16string days, std::u16string_view time);
  std::u16string DaysText(std::u16string_view days) const;
  void AddRule();
  void StoreRules() const;
  void EmptyRules() override;
  void FillRules(const ConfigFile& mode) override;

  std::array<std::u16string, 7> m_labels;
  std::array<platform::Hwnd, 7> m_dayButtons{};
  platform::Hwnd m_picker = platform::Hwnd::None;
  platform::Hwnd m_list = platform::Hwnd::None;
  platform::Hwnd m_plus = platform::Hwnd::None;
  platform::Hwnd m_minus = platform::Hwnd::None;
  std::vector<std::u16string> m_rowDays;
};

}  // namespace kiv::settings
