// Turning the device fully on after a scheduled start, keeping a dark screen
// dark, and keeping it awake while this process pumps messages.
#pragma once

#include <cstdint>

namespace kiv {

// The thread timer that keeps resetting the idle timers; never stopped.
inline constexpr uint32_t kKeepAwakeTimer = 12;
inline constexpr uint32_t kKeepAwakeMilliseconds = 1000;

// Returns the keep-awake timer's id (thread timers get theirs from the
// device), so that a test can stop it.
uint32_t WakeDevice();

}  // namespace kiv
