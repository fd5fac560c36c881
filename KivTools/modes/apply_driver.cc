#include "KivTools/modes/apply_driver.h"

#include <string>

#include "KivTools/config/switch_record.h"
#include "KivTools/modes/misc_settings.h"
#include "KivTools/modes/power_settings.h"
#include "KivTools/modes/radio_settings.h"
#include "KivTools/modes/sound_settings.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/window.h"

namespace kiv {

namespace {

constexpr uint32_t kPacketDataWaitMs = 10'000;

// Every value as the mode file holds it, read afresh at each test.
class ModeValues {
 public:
  // Keeps a reference, not a copy, so the file must outlive this object.
  explicit ModeValues(const ConfigFile& file) : m_file(file) {}

  std::u16string Text(std::u16string_view key) const { return m_file.GetValue(key); }
  int Number(std::u16string_view key) const { return ReadsAs(Text(key)); }
  // Gates switch their group on only when they read as exactly 1.
  bool IsOn(std::u16string_view gate) const { return Number(gate) == 1; }

 private:
  const ConfigFile& m_file;
};

// Whole seconds since the application began; cumulative over the groups.
class StepTimer {
 public:
  StepTimer() : m_start(platform::GetTickCount()) {}
  // The unsigned difference stays right when the tick count wraps round: from 1000 ms before the
  // wrap to 2500 ms after it gives 3500, logged as 3.
  int Seconds() const { return static_cast<int>((platform::GetTickCount() - m_start) / 1000); }

 private:
  uint32_t m_start;
};

void ApplyVolumes(const ModeValues& mode) {
  SetSystemVolume(mode.Number(u"System Volume"));
  SetRingerVolume(VolumeLevelToStereo(mode.Number(u"Phone Volume")));
  SetSpeakerVolume(VolumeLevelToSpeaker(mode.Number(u"Speaker Volume")));
}

void ApplyRing(const ModeValues& mode) {
  // An empty script is skipped, so the device keeps the one it has; the tone is handed on even
  // when empty.
  if (std::u16string script = mode.Text(u"Ring Mode"); !script.empty()) {
    SetRingScript(script);
  }
  SetRingTone(mode.Text(u"Ring Tone"));
  SetAutoPickUp(mode.Number(u"AutoPickUp"), mode.Number(u"NbRingPickUp"));
}

void ApplyWireless(const ModeValues& mode) {
  SetBluetoothState(ToText(mode.Number(u"BT State")));
  SetHeadsetState(mode.Number(u"Headset State"));
  // 2 means no change. A missing key reads as 0 and is therefore passed on like a written 0.
  if (const int wifi = mode.Number(u"Wifi State"); wifi != 2) {
    SetWifiState(wifi);
  }
}

struct BacklightKeys {
  PowerSource source;
  std::u16string_view onTap;
  std::u16string_view timeoutUnchecked;
  std::u16string_view timeout;
  std::u16string_view brightness;
};

constexpr BacklightKeys kBatteryBacklight = {PowerSource::Battery, u"BacklightOnTap",
                                             u"BatteryTimeoutUncheckedBatt", u"BatteryTimeout",
                                             u"Brightness"};
constexpr BacklightKeys kExternalBacklight = {PowerSource::External, u"BacklightOnTapAC",
                                              u"BatteryTimeoutUncheckedAC", u"BatteryTimeoutAC",
                                              u"ACBrightness"};

// The first three values are written even when their keys are missing, then as 0. Only brightness
// is tested as text first, because as a number an empty value could not be told from a real "0".
void ApplyBacklight(const ModeValues& mode, const BacklightKeys& keys) {
  SetBacklightValue(keys.source, BacklightValue::OnTap, mode.Number(keys.onTap));
  SetBacklightValue(keys.source, BacklightValue::TimeoutUnchecked,
                    mode.Number(keys.timeoutUnchecked));
  SetBacklightValue(keys.source, BacklightValue::Timeout, mode.Number(keys.timeout));
  if (std::u16string level = mode.Text(keys.brightness); !level.empty()) {
    if (keys.source == PowerSource::Battery) {
      SetBatteryBrightness(ReadsAs(level));
    } else {
      SetExternalBrightness(ReadsAs(level));
    }
  }
}

void ApplyPower(const ModeValues& mode) {
  SetSuspendTimeout(PowerSource::Battery, mode.Number(u"PowerBatt"));
  SetSuspendTimeout(PowerSource::External, mode.Number(u"PowerAC"));
}

void SignalEvent(std::u16string_view name) {
  if (std::optional<platform::NamedEvent> event = platform::NamedEvent::Create(
          name, platform::EventReset::Auto, platform::EventInitial::NonSignalled)) {
    // The event is found by name, so the text must match what the listener waits on. When it
    // cannot be created, the signal is dropped silently and the apply goes on.
    event->Set();
  }
}

// Drivers and the power manager take the new registry values.
void SignalChanges(const ModeValues& mode) {
  if (mode.IsOn(u"Enablesound")) {
    platform::AudioUpdateFromRegistry();
  }
  // Both backlights share one event, so with both gates on it is set once, not twice.
  if (mode.IsOn(u"EnableBckLightBatt") || mode.IsOn(u"EnableBckLightAC")) {
    SignalEvent(u"BackLightChangeEvent");
  }
  if (mode.IsOn(u"EnablePower")) {
    SignalEvent(u"PowerManager/ReloadActivityTimeouts");
  }
}

void ApplyPacketData(const ModeValues& mode) {
  switch (mode.Number(u"GPRS State")) {
    case 1:
      StartPacketData();
      // Blocks the whole apply, so the seconds logged after this step include the wait.
      platform::Sleep(kPacketDataWaitMs);
      break;
    case 0:
      StopPacketData();
      break;
    default:  // 2: no change
      break;
  }
}

// A call in progress holds every mode back; the call handling decides what
// is applied when it ends.
bool HeldByCall() {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  // The value is compared as a number: " 01" also counts as a call, and is then stored back as
  // "1". Without a call the file is closed unsaved.
  if (ReadsAs(global.GetValue(keys::kOnCall)) != 1) {
    global.Close();
    return false;
  }
  global.SetValue(keys::kOnCall, u"1");
  global.Save();
  global.Close();
  return true;
}

void LoadCallSettings(std::u16string_view modePath) {
  platform::Hwnd background = FindWindowByTitle(kBackgroundWindowTitle);
  std::optional<int> mode = ModeNumberOfPath(modePath);
  // A path without a usable mode number sends nothing, since the message names the mode by number
  // alone.
  if (background != platform::Hwnd::None && mode) {
    // Returns only after the window has handled the message, so the last log line includes that
    // time.
    platform::SendMessage(background, KIVM_LOADCALLSETTINGS, 0, *mode);
  }
}

}  // namespace

std::optional<int> ModeNumberOfPath(std::u16string_view modePath) {
  const size_t slash = modePath.rfind(u'\\');
  const std::u16string name =
      ToLower(slash == std::u16string_view::npos ? modePath : modePath.substr(slash + 1));
  constexpr std::u16string_view kPrefix = u"kivmode";
  if (!name.starts_with(kPrefix)) {
    return std::nullopt;
  }
  const int mode = ReadsAs(std::u16string_view(name).substr(kPrefix.size()));
  // Building the name back rejects whatever the number reading lets through: "KivMode03.txt" reads
  // as 3, but "kivmode3.txt" is not "kivmode03.txt". "KivModeX.txt" reads as 0 and fails the same
  // way.
  if (ToLower(Format(u"KivMode%d.txt", {mode})) != name) {
    return std::nullopt;
  }
  return mode;
}

Applied ModeApplier::ApplyMode(std::u16string_view modePath, OutsideActs acts) {
  if (HeldByCall()) {
    return Applied::HeldByCall;
  }
  ConfigFile file;
  if (!file.Open(modePath)) {
    file.Close();
    return Applied::NoFile;
  }
  const ModeValues mode(file);
  const StepTimer timer;
  m_log.Append(u"\n" + LogTimeStamp(platform::GetLocalTime()) + u"  ****Apply Mode****");
  auto logStep = [&](std::u16string_view line) { m_log.Append(Format(line, {timer.Seconds()})); };
  int groups = 0;
  auto group = [&](std::u16string_view gate, auto apply, std::u16string_view line) {
    if (mode.IsOn(gate)) {
      apply(mode);
      logStep(line);
    }
    ReachSwitchPoint(SwitchPoint::Group, groups++);
  };
  group(u"EnableVolume", ApplyVolumes, u"\n\t- Volume Settings Applied %ds");
  group(u"EnableRing", ApplyRing, u"\n\t- Ring Settings Applied %ds");
  group(
      u"Enablesound", [](const ModeValues& m) { SetSoundMask(m.Number(u"Sound")); },
      u"\n\t- Sounds Settings Applied %ds");
  group(u"EnableRadioBT", ApplyWireless, u"\n\t- Wifi/BT Settings Applied %ds");
  group(
      u"EnableBckLightBatt", [](const ModeValues& m) { ApplyBacklight(m, kBatteryBacklight); },
      u"\n\t- Brightness Batt Settings Applied %ds");
  group(
      u"EnableBckLightAC", [](const ModeValues& m) { ApplyBacklight(m, kExternalBacklight); },
      u"\n\t- Brightness AC Settings Applied %ds");
  group(u"EnablePower", ApplyPower, u"\n\t- Power Settings Applied %ds");
  SignalChanges(mode);
  logStep(u"\n\t- Reg/Pow/Bright Events Applied %ds");
  group(
      u"EnableProgramRun", [&file, acts](const ModeValues&) { ApplyMiscSettings(file, acts); },
      u"\n\t- Misc Settings Applied %ds");
  group(
      u"EnableRadioBT", [&file](const ModeValues&) { ApplyPhoneRadioSettings(file); },
      u"\n\t- Radio Settings Applied %ds");
  group(u"EnableRadioBT", ApplyPacketData, u"\n\t- GPRS Settings Applied %ds");
  file.Close();
  LoadCallSettings(modePath);
  logStep(u"\n\t- Refresh Mode display %ds");
  return Applied::Whole;
}

}  // namespace kiv
