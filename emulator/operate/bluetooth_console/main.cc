// The Widcomm stack's tray program, run from power-on on a device of that
// stack: its "Bluetooth Console" window answers the stack's on and off
// commands until the window is closed or the device powers off.
#include "platform/emulated/devices/widcomm_tray.h"

int main() {
  bool created = false;
  platform::emulated::RunWidcommTray(
      platform::emulated::WidcommStart::Immediate,
      [&](platform::Hwnd window) { created = window != platform::Hwnd::None; });
  return created ? 0 : 1;
}
