// The Widcomm Bluetooth stack: its registry key and value, and its tray
// window, which switches the stack on or off on a WM_COMMAND.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr std::u16string_view kWidcommKey = u"SOFTWARE\\Widcomm\\BtConfig\\General";
inline constexpr std::u16string_view kWidcommStackMode = u"StackMode";
inline constexpr std::u16string_view kWidcommTrayClass = u"WCE_BTTRAY";
inline constexpr std::u16string_view kWidcommTrayTitle = u"Bluetooth Console";
inline constexpr uint32_t kWidcommCommandOn = 0x1002;
inline constexpr uint32_t kWidcommCommandOff = 0x1001;

}  // namespace platform
