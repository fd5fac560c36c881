// The Widcomm stack's tray program, run from power-on on a device of that
// stack: its "Bluetooth Console" window answers the stack's on and off
// commands until the window is closed or the device powers off. Started
// with the word "Never" (kivdevice exec), it stands for a stack that never
// comes up.
#include "platform/emulated/devices/widcomm_tray.h"
#include "platform/process.h"

int main() {
  using platform::emulated::WidcommStart;
  const WidcommStart start =
      platform::GetCommandLine() == u"Never" ? WidcommStart::Never : WidcommStart::Immediate;
  bool created = false;
  platform::emulated::RunWidcommTray(
      start, [&](platform::Hwnd window) { created = window != platform::Hwnd::None; });
  return created ? 0 : 1;
}
