// The lock screen "KivLockMenu": holds one chosen mode for a chosen time.
// Without a lock it asks for the mode and the length; during a lock it shows
// a short notice with "Stop".
#pragma once

#include <vector>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/existing_modes.h"

namespace kiv {

// Shows the lock screen and returns when it has closed; brings an open one
// to the front instead.
void OpenLockScreen();

class LockScreen : public WindowOfKind<LockScreen> {
 public:
  static constexpr uint32_t kNoticeTimer = 1;
  static constexpr uint32_t kNoticeMilliseconds = 2500;

  enum class Face { Request, Notice };

  LockScreen();
  void Run();
  Face face() const { return m_face; }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void ShowNotice();
  void ShowRequest();
  void PlaceWindow(int width, int height);
  void OnCommand(platform::Hwnd from);
  void Lock();
  void StopOrQuit();

  Face m_face = Face::Request;
  // The modes of the list, in its order: each entry keeps its own number.
  std::vector<ExistingMode> m_listed;
  platform::Hwnd m_text = platform::Hwnd::None;
  platform::Hwnd m_modeList = platform::Hwnd::None;
  platform::Hwnd m_picker = platform::Hwnd::None;
  platform::Hwnd m_lock = platform::Hwnd::None;
  platform::Hwnd m_stopOrQuit = platform::Hwnd::None;
};

}  // namespace kiv
