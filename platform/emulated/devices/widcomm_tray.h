// The Widcomm stack's tray window "Bluetooth Console" (class "WCE_BTTRAY"):
// WM_COMMAND 0x1002 switches the stack on, 0x1001 off, through its
// "StackMode" registry value. A device of that stack runs it as a program
// of its own; tests run it on a thread of theirs.
#pragma once

#include <functional>
#include <thread>

#include "platform/window.h"

namespace platform::emulated {

// How the emulated stack answers a command to come up.
enum class WidcommStart { Immediate, Never };

// Runs the tray window on the calling thread until it gets WM_CLOSE;
// created is told the window (None when it could not be made) first.
void RunWidcommTray(WidcommStart start, const std::function<void(Hwnd)>& created);

// The tray on a thread of its own.
class WidcommTray {
 public:
  explicit WidcommTray(WidcommStart start = WidcommStart::Immediate);
  WidcommTray(const WidcommTray&) = delete;
  WidcommTray& operator=(const WidcommTray&) = delete;
  // Closes the window and ends its thread.
  ~WidcommTray();

  Hwnd window() const { return m_window; }

 private:
  Hwnd m_window = Hwnd::None;
  std::thread m_thread;
};

}  // namespace platform::emulated
