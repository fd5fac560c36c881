// The mode menu "KivMenu": one button per existing mode (the current one
// greyed), then "Settings", "Lock" and "Quit". A tap switches and closes.
#pragma once

#include <array>
#include <vector>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/existing_modes.h"

namespace kiv {

// Shows the menu and returns when it has closed; brings an open one to the
// front instead.
void RunModeMenu();

class ModeMenu : public WindowOfKind<ModeMenu> {
 public:
  ModeMenu();
  void Run();

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void PlaceWindow(int rows);
  void OnCommand(platform::Hwnd from);

  struct ModeButton {
    int mode = 0;
    platform::Hwnd button = platform::Hwnd::None;
  };
  std::vector<ModeButton> m_modeButtons;
  platform::Hwnd m_settings = platform::Hwnd::None;
  platform::Hwnd m_lock = platform::Hwnd::None;
  platform::Hwnd m_quit = platform::Hwnd::None;
  int m_current = 0;
};

}  // namespace kiv
