// The tools window "KivTools", the home screen: "Manage" (modes, backup and
// restore), "Configure" (the settings editor), "Control" (the switch
// options) and "Quit".
#pragma once

#include <array>

#include "KivTools/ui/dialog_window.h"

namespace kiv {

// Shows the tools window and returns when it has closed; brings an open one
// (of any process) to the front instead and returns at once.
void RunToolsWindow();

class ToolsWindow : public WindowOfKind<ToolsWindow> {
 public:
  ToolsWindow();
  void Run();

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void EnableButtons(platform::Enabled enabled);
  // With the four buttons disabled while the sub-window runs.
  void RunSubWindow(void (*open)());

  platform::Hwnd m_title = platform::Hwnd::None;
  platform::Hwnd m_version = platform::Hwnd::None;
  platform::Hwnd m_frame = platform::Hwnd::None;
  platform::Hwnd m_manage = platform::Hwnd::None;
  platform::Hwnd m_configure = platform::Hwnd::None;
  platform::Hwnd m_control = platform::Hwnd::None;
  platform::Hwnd m_quit = platform::Hwnd::None;
};

}  // namespace kiv
