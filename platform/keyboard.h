// Synthesised key events: what a program uses to reset the device's idle
// timers without a visible effect.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint8_t VK_F24 = 0x87;
inline constexpr uint32_t KEYEVENTF_KEYUP = 0x2;
inline constexpr uint32_t KEYEVENTF_SILENT = 0x4;

void keybd_event(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extraInfo);

}  // namespace platform
