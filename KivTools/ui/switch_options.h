// The switch options behind "Control": which watchers the background window
// runs, which automatic switches may change the mode, the event log, and
// the interval of the cell checks. Every click takes effect at once.
#pragma once

#include "KivTools/ui/dialog_window.h"

namespace kiv {

// Shows the switch options and returns when they have closed.
void RunSwitchOptions();

class SwitchOptionsDialog : public WindowOfKind<SwitchOptionsDialog> {
 public:
  SwitchOptionsDialog();
  void Run();

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void CreateWatcherGroup();
  void CreateSwitchGroup();
  void OnCommand(platform::Hwnd from);
  void UpdateWatchers();
  void ShowIntervalView(bool intervalView);
  void SaveInterval();

  platform::Hwnd m_upperTitle = platform::Hwnd::None;
  platform::Hwnd m_phone = platform::Hwnd::None;
  platform::Hwnd m_cell = platform::Hwnd::None;
  platform::Hwnd m_calendar = platform::Hwnd::None;
  platform::Hwnd m_interval = platform::Hwnd::None;
  platform::Hwnd m_validate = platform::Hwnd::None;
  platform::Hwnd m_allowCalendar = platform::Hwnd::None;
  platform::Hwnd m_allowTime = platform::Hwnd::None;
  platform::Hwnd m_allowCell = platform::Hwnd::None;
  platform::Hwnd m_log = platform::Hwnd::None;
  platform::Hwnd m_close = platform::Hwnd::None;
};

}  // namespace kiv
