// The keys on the phone's case, pressed as a person presses them: the
// device answers them itself, as its power manager, volume driver and
// phone application do. No Kivanta program answers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::emulated {

enum class HardwareKey { Power, VolumeUp, VolumeDown, Talk, End };

// "power", "volup", "voldown", "talk", "endcall" (the phone's red key).
std::optional<HardwareKey> HardwareKeyByName(std::string_view name);

// Journals the press, then answers it. Power: a device that is on suspends
// (the display goes dark); a suspended one comes on again (the display
// lights). Volume: the system volume one level up or down the six of the
// settings editor (0 to 5), in the registry's Volume and wave device 0, as
// both channels; a step past either end changes nothing. Talk answers an
// incoming call, End ends a call; without one they change nothing. False
// when the device could not be changed.
bool PressHardwareKey(HardwareKey key);

// Whether the device is suspended (the power key's last press sent it to
// sleep, or a program did).
bool DeviceSuspended();

// The system volume's level, 0 to 5, that a stored volume reaches: the
// highest level at or below it.
int SystemVolumeLevel(uint32_t stereoVolume);

}  // namespace platform::emulated
