/*
 * Turns a power source and a value into one or two registry writes. The value names for battery
 * and external power sit in two parallel tables, so the setters share one path and differ just in
 * the table NamesOf picks. Brightness alone depends on the model: the p525 gets a converted level
 * in its maker's key, other devices the level as given plus an on/off flag.
 */
#include "KivTools/modes/power_settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "KivTools/modes/sound_settings.h"
#include "platform/registry.h"

namespace kiv {

namespace {

using platform::Hive;

constexpr std::u16string_view kBacklightKey = u"\\ControlPanel\\BackLight";
constexpr std::u16string_view kTimeoutsKey =
    u"\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
constexpr std::u16string_view kAsusBacklightKey = u"\\ControlPanel\\AsusSettings\\Backlight";

// Indexed by level, so level 7 gives 170. The steps are uneven, from 8 up to 30, which is why a
// table is used rather than a formula.
constexpr std::array<int, 11> kAsusScale = {0, 8, 35, 62, 89, 116, 143, 170, 197, 225, 255};

struct SourceNames {
  std::u16string_view onTap;
  std::u16string_view timeoutUnchecked;
  std::u16string_view timeout;
  std::u16string_view brightness;
  std::u16string_view onOff;
  std::u16string_view asusBrightness;
  std::u16string_view suspendTimeout;
};

// The members are filled by position, so the order here must follow SourceNames exactly.
constexpr SourceNames kBattery = {
    u"BacklightOnTap", u"BatteryTimeoutUnchecked", u"BatteryTimeout", u"BrightNess", u"OnOffBatt",
    u"BatteryPower",   u"BattSuspendTimeout"};
constexpr SourceNames kExternal = {
    u"ACBacklightOnTap", u"ACTimeoutUnchecked", u"ACTimeout",       u"ACBrightNess",
    u"OnOffAC",          u"ExternalPower",      u"ACSuspendTimeout"};

const SourceNames& NamesOf(PowerSource source) {
  return source == PowerSource::Battery ? kBattery : kExternal;
}

std::u16string_view NameOf(const SourceNames& names, BacklightValue value) {
  switch (value) {
    case BacklightValue::OnTap:
      return names.onTap;
    case BacklightValue::TimeoutUnchecked:
      return names.timeoutUnchecked;
    case BacklightValue::Timeout:
      break;
  }
  return names.timeout;
}

// The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
void WriteNumber(Hive hive, std::u16string_view key, std::u16string_view name, int number) {
  platform::RegWriteDword(hive, key, name, static_cast<uint32_t>(number));
}

int SetBrightness(PowerSource source, int level) {
  const SourceNames& names = NamesOf(source);
  // This branch returns early, so the standard backlight values stay untouched on that model.
  if (OemInfoContains(u"p525")) {
    WriteNumber(Hive::LocalMachine, kAsusBacklightKey, names.asusBrightness, AsusBrightness(level));
    return 0;
  }
  WriteNumber(Hive::CurrentUser, kBacklightKey, names.brightness, level);
  WriteNumber(Hive::CurrentUser, kBacklightKey, names.onOff, level != 0 ? 1 : 0);
  return 0;
}

}  // namespace

void SetBacklightValue(PowerSource source, BacklightValue value, int number) {
  WriteNumber(Hive::CurrentUser, kBacklightKey, NameOf(NamesOf(source), value), number);
}

void SetSuspendTimeout(PowerSource source, int seconds) {
  WriteNumber(Hive::LocalMachine, kTimeoutsKey, NamesOf(source).suspendTimeout, seconds);
}

int SetBatteryBrightness(int level) {
  return SetBrightness(PowerSource::Battery, level);
}

int SetExternalBrightness(int level) {
  return SetBrightness(PowerSource::External, level);
}

int AsusBrightness(int level) {
  // Held before indexing, so 11 gives 255 and -1 gives 0 instead of reaching outside the table.
  // The size is cast so that the comparison stays signed.
  const int held = std::clamp(level, 0, static_cast<int>(kAsusScale.size()) - 1);
  return kAsusScale[static_cast<size_t>(held)];
}

}  // namespace kiv
