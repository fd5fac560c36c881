/*
 * Answers a press of a case key by changing the device's own state. The press is journaled first,
 * then one switch runs the power, volume or call action, whose result becomes the caller's. No
 * state is kept here: suspension, volume and call state are read again on each press, so a key
 * acts on what other code last left.
 */
#include "platform/emulated/shell/hardware_keys.h"

#include <string>

#include "platform/display.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/journal.h"
#include "platform/power_state.h"
#include "platform/registry.h"
#include "platform/wave.h"

namespace platform::emulated {

namespace {

constexpr std::string_view kMetaSystemPower = "state.power.system";
constexpr std::u16string_view kVolumeKey = u"\\ControlPanel\\Volume";
constexpr int kTopLevel = 5;
// One level of the six on both channels: 0x33333333 apart.
constexpr uint32_t kLevelStep = 0x33333333;
constexpr uint32_t kFullVolume = 0xFFFFFFFF;

std::string_view KeyName(HardwareKey key) {
  switch (key) {
    case HardwareKey::Power:
      return "power";
    case HardwareKey::VolumeUp:
      return "volup";
    case HardwareKey::VolumeDown:
      return "voldown";
    case HardwareKey::Talk:
      return "talk";
    case HardwareKey::End:
      return "endcall";
  }
  return "";
}

bool PressPower() {
  if (DeviceSuspended()) {
    return SetSystemPowerState({}, POWER_STATE_ON, POWER_FORCE);
  }
  // The power manager turns the display off before the system sleeps.
  ScreenDc screen;
  screen.SetPowerManagement(VideoPowerState::Off);
  return SetSystemPowerState({}, POWER_STATE_SUSPEND, POWER_FORCE);
}

// The stored value is first rounded down to a level, then stepped: 0x7FFF7FFF is level 2, so up
// writes 0x99999999 and down 0x33333333. A missing value counts as full, level 5.
bool StepVolume(int step) {
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, kVolumeKey);
  if (!key) {
    return false;
  }
  const int level = SystemVolumeLevel(key->QueryDword(u"Volume").value_or(kFullVolume));
  const int next = level + step;
  if (next < 0 || next > kTopLevel) {
    return true;  // at the end of the scale: nothing to change
  }
  // Cannot overflow, as the top level 5 gives exactly 0xFFFFFFFF.
  const uint32_t volume = static_cast<uint32_t>(next) * kLevelStep;
  return key->SetDword(u"Volume", volume) && WaveOutSetVolume(0, volume);
}

}  // namespace

// Compares with the names the journal uses, so both stay the same; case matters. A new key must
// join this list to be found.
std::optional<HardwareKey> HardwareKeyByName(std::string_view name) {
  for (HardwareKey key : {HardwareKey::Power, HardwareKey::VolumeUp, HardwareKey::VolumeDown,
                          HardwareKey::Talk, HardwareKey::End}) {
    if (KeyName(key) == name) {
      return key;
    }
  }
  return std::nullopt;
}

bool PressHardwareKey(HardwareKey key) {
  Journal("keyboard", "HardwareKey " + std::string(KeyName(key)));
  switch (key) {
    case HardwareKey::Power:
      return PressPower();
    case HardwareKey::VolumeUp:
      return StepVolume(1);
    case HardwareKey::VolumeDown:
      return StepVolume(-1);
    case HardwareKey::Talk:
      // Without an incoming call this succeeds at once and ConnectCall is not run.
      return CurrentCallState() != CallState::Incoming || ConnectCall();
    case HardwareKey::End:
      return CurrentCallState() == CallState::Idle || DisconnectCall();
  }
  return false;
}

bool DeviceSuspended() {
  return ReadMetaNumber(kMetaSystemPower, POWER_STATE_ON) == POWER_STATE_SUSPEND;
}

// Divides both channels as one number: 0x33330000 is still level 0, just below 0x33333333.
int SystemVolumeLevel(uint32_t stereoVolume) {
  const int level = static_cast<int>(stereoVolume / kLevelStep);
  return level > kTopLevel ? kTopLevel : level;
}

}  // namespace platform::emulated
