// The Widcomm stack's tray window "Bluetooth Console" (class "WCE_BTTRAY"),
// run on a thread of its own: WM_COMMAND 0x1002 switches the stack on,
// 0x1001 off, through its "StackMode" registry value.
#pragma once

#include <future>
#include <thread>

#include "platform/window.h"

namespace platform::emulated {

// How the emulated stack answers a command to come up.
enum class WidcommStart { Immediate, Never };

class WidcommTray {
 public:
  explicit WidcommTray(WidcommStart start = WidcommStart::Immediate);
  WidcommTray(const WidcommTray&) = delete;
  WidcommTray& operator=(const WidcommTray&) = delete;
  // Closes the window and ends its thread.
  ~WidcommTray();

  Hwnd window() const { return m_window; }

 private:
  void Run(WidcommStart start, std::promise<Hwnd>& created);

  Hwnd m_window = Hwnd::None;
  std::thread m_thread;
};

}  // namespace platform::emulated
