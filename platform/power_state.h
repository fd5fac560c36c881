// The system power state: the whole device (display, backlight, radios)
// turned on or sent to sleep.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint32_t POWER_STATE_ON = 0x00010000;
inline constexpr uint32_t POWER_STATE_SUSPEND = 0x00200000;
inline constexpr uint32_t POWER_FORCE = 0x00001000;

// stateName empty: the state is chosen by its flags. False for a state the
// device does not know.
bool SetSystemPowerState(std::u16string_view stateName, uint32_t powerState, uint32_t options);

}  // namespace platform
