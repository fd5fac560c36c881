// Dial-up networking (RAS): the active connections, their status, hang-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RasConnHandle : int64_t {};

struct RasConn {
  RasConnHandle handle{};
  std::u16string entryName;
};

inline constexpr uint32_t RASCS_Connected = 0x2000;
inline constexpr uint32_t RASCS_Disconnected = 0x2001;

struct RasConnStatus {
  uint32_t state = RASCS_Disconnected;
  uint32_t error = 0;
  std::u16string deviceType;
  std::u16string deviceName;
};

// Every active connection.
std::vector<RasConn> RasEnumConnections();
// None for a connection the device does not know.
std::optional<RasConnStatus> RasGetConnectStatus(RasConnHandle handle);
bool RasHangUp(RasConnHandle handle);

}  // namespace platform
