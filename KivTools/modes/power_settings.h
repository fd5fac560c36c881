// Backlight behaviour on battery and on external power, and the suspend
// time-outs. Values are written unchanged; keys are never created.
#pragma once

namespace kiv {

enum class PowerSource { Battery, External };

// The plain backlight values of one power source under
// HKCU \ControlPanel\BackLight.
enum class BacklightValue { OnTap, TimeoutUnchecked, Timeout };

void SetBacklightValue(PowerSource source, BacklightValue value, int number);
// Seconds before the device suspends, under HKLM ...\Power\Timeouts.
void SetSuspendTimeout(PowerSource source, int seconds);

// Levels 0..10; 0 also switches the backlight off for that source. On the
// Asus p525 the level goes, on its own 0..255 scale, into the maker's key.
int SetBatteryBrightness(int level);
int SetExternalBrightness(int level);

// The Asus scale of a level; levels outside 0..10 are held to the nearest end.
int AsusBrightness(int level);

}  // namespace kiv
