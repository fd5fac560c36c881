// The outside tray component that shows the current mode: a window titled
// "vararuz" on the test's thread that counts the mode-change notices it gets.
#pragma once

#include "common/messages.h"
#include "platform/window.h"

namespace kiv::test {

class ModeTray {
 public:
  ModeTray() {
    platform::WindowParams tray;
    tray.className = u"Tray";
    tray.title = u"vararuz";
    tray.proc = [this](platform::Hwnd, uint32_t message, platform::WParam, platform::LParam) {
      m_notices += message == KIVM_MODECHANGED;
      return platform::LResult{0};
    };
    m_window = platform::CreateWindow(std::move(tray));
  }
  ModeTray(const ModeTray&) = delete;
  ModeTray& operator=(const ModeTray&) = delete;
  ~ModeTray() { platform::DestroyWindow(m_window); }

  int notices() const { return m_notices; }

 private:
  platform::Hwnd m_window = platform::Hwnd::None;
  int m_notices = 0;
};

}  // namespace kiv::test
