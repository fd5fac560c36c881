// Bluetooth: the platform's own stack, switched with BthSetMode. A second
// (Widcomm) stack, where installed, keeps its state in the registry and is
// switched by commands to its tray window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class BthMode : uint32_t {
  PowerOff = 0,      // BTH_POWER_OFF
  Connectable = 1,   // BTH_CONNECTABLE
  Discoverable = 2,  // BTH_DISCOVERABLE
};

// Returns 0 (ERROR_SUCCESS) or an error code (87 for an unknown mode).
int BthSetMode(uint32_t mode);
std::optional<BthMode> BthGetMode();

// The Widcomm stack: its key under HKEY_LOCAL_MACHINE (present where the
// stack is installed), its DWORD "StackMode" (nonzero: on), and its tray
// window, which switches it on WM_COMMAND with these command ids.
inline constexpr std::u16string_view kWidcommKey = u"SOFTWARE\\Widcomm\\BtConfig\\General";
inline constexpr std::u16string_view kWidcommStackMode = u"StackMode";
inline constexpr std::u16string_view kWidcommTrayClass = u"WCE_BTTRAY";
inline constexpr std::u16string_view kWidcommTrayTitle = u"Bluetooth Console";
inline constexpr uint32_t kWidcommCommandOn = 0x1002;
inline constexpr uint32_t kWidcommCommandOff = 0x1001;

}  // namespace platform
