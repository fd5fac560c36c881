// "Switches": the mode's three switch permissions and, behind the overview,
// its time rules, calendar rules and cells. The open view stays when
// another page is picked, so coming back shows it again.
#pragma once

#include <array>

#include "KivTools/ui/settings/settings_page.h"
#include "KivTools/ui/settings/switch_calendar_view.h"
#include "KivTools/ui/settings/switch_location_view.h"
#include "KivTools/ui/settings/switch_time_view.h"

namespace kiv::settings {

class SwitchesPage : public SettingsPage {
 public:
  explicit SwitchesPage(PageHost& host);

  std::u16string_view Name() const override { return u"Switches"; }
  // The open view's key; none on the overview.
  std::optional<std::u16string_view> EnableKey() const override;
  int FrameHeight() const override { return 145; }
  void Create(const ConfigFile& language) override;
  void FillFixedLists(const ConfigFile& language) override;
  void FillCategories() { m_calendar.FillCategories(); }
  std::vector<LoadStep> LoadSteps() override;
  void Show(bool enabled) override { ShowItself(enabled ? 1 : 0); }
  bool ShowItself(int enabled) override;
  bool OnCommand(platform::Hwnd control, uint16_t code) override;
  void Back() override;

 private:
  enum class View { Overview, Time, Calendar, Location };

  struct Permission {
    std::u16string_view key;
    std::u16string_view caption;
    platform::Hwnd box = platform::Hwnd::None;
  };

  SwitchSubPage* OpenView();
  void ShowOverview() const;
  void OpenSubPage(View view);
  void ShowSubPage(int enabled);

  View m_view = View::Overview;
  SwitchTimeView m_time;
  SwitchCalendarView m_calendar;
  SwitchLocationView m_location;
  std::array<Permission, 3> m_permissions{{
      {u"SwitchCalendar", u"Allow Calendar Based"},
      {u"SwitchTime", u"Allow Time Based"},
      {u"SwitchCellID", u"Allow CellID Based"},
  }};
  platform::Hwnd m_timeButton = platform::Hwnd::None;
  platform::Hwnd m_calendarButton = platform::Hwnd::None;
  platform::Hwnd m_locationButton = platform::Hwnd::None;
  std::vector<platform::Hwnd> m_overview;
};

}  // namespace kiv::settings
