// Bluetooth: the platform's own stack, switched with BthSetMode. A second
// (Widcomm) stack, where installed, keeps its state in the registry and is
// switched by commands to its tray window; see widcomm.h.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

enum class BthMode : uint32_t {
  PowerOff = 0,      // BTH_POWER_OFF
  Connectable = 1,   // BTH_CONNECTABLE
  Discoverable = 2,  // BTH_DISCOVERABLE
};

// Returns 0 (ERROR_SUCCESS) or an error code (87 for an unknown mode).
int BthSetMode(uint32_t mode);
std::optional<BthMode> BthGetMode();

}  // namespace platform
