#include "KivTools/app/wake_device.h"

#include <optional>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/power_state.h"
#include "platform/window.h"

namespace kiv {

namespace {

using platform::VideoPowerState;

// A silent key release: resets the idle timers without a visible effect.
void ResetIdleTimers() {
  platform::keybd_event(platform::VK_F24, 0, platform::KEYEVENTF_KEYUP | platform::KEYEVENTF_SILENT,
                        0);
}

void PowerOnKeepingDisplayState() {
  platform::ScreenDc screen;
  // Without the driver's power escape the display state cannot be kept, so
  // the system is not forced on either.
  if (!screen.QueryEscapeSupport(platform::SETPOWERMANAGEMENT)) {
    return;
  }
  const std::optional<VideoPowerState> display = screen.GetPowerManagement();
  platform::SetSystemPowerState({}, platform::POWER_STATE_ON, platform::POWER_FORCE);
  if (display == VideoPowerState::Off) {
    screen.SetPowerManagement(VideoPowerState::Off);
  }
}

}  // namespace

uint32_t WakeDevice() {
  PowerOnKeepingDisplayState();
  ResetIdleTimers();
  const uint32_t timer =
      platform::SetTimer(platform::Hwnd::None, kKeepAwakeTimer, kKeepAwakeMilliseconds,
                         [](platform::Hwnd, uint32_t) { ResetIdleTimers(); });
  ResetIdleTimers();
  return timer;
}

}  // namespace kiv
