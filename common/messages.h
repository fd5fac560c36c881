// Window messages between the processes of the system and to the outside
// components that show the current mode.
#pragma once

#include <cstdint>

namespace kiv {

constexpr uint32_t KIVM_MODECHANGED = 0x628;
constexpr uint32_t KIVM_WATCHPHONE_ON = 0x629;
constexpr uint32_t KIVM_WATCHCALENDAR_ON = 0x62A;
constexpr uint32_t KIVM_WATCHPHONE_OFF = 0x62B;
constexpr uint32_t KIVM_WATCHCALENDAR_OFF = 0x62C;
constexpr uint32_t KIVM_LOADCALLSETTINGS = 0x62E;
constexpr uint32_t KIVM_WATCHCELL_ON = 0x62F;
constexpr uint32_t KIVM_WATCHCELL_OFF = 0x630;
constexpr uint32_t KIVM_RESTARTRADIO = 0x631;
constexpr uint32_t KIVM_NEXTMODE = 0x54D;
// Sent by the platform when the calendar database changes.
constexpr uint32_t WM_DBNOTIFICATION = 0x3FD;

}  // namespace kiv
