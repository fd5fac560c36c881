// Synthesised key events: what a program uses to reset the device's idle
// timers without a visible effect.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_F24 = 0x87;
inline constexpr uint32_t KEYEVENTF_KEYUP = 0x2;
inline constexpr uint32_t KEYEVENTF_SILENT = 0x4;

// A key-down of VK_CONTROL holds the Control key for the whole device until
// its key-up: taps meanwhile arrive with MK_CONTROL, as with a held key.
void keybd_event(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extraInfo);

}  // namespace platform
