// The packet-data connections of the emulated device, shared by the
// connection manager (requests) and dial-up networking (the connections).
#pragma once

#include <optional>

#include "platform/emulated/storage/device_db.h"

namespace platform::emulated {

// The device.db session with the two tables created when missing.
std::optional<DbSession> OpenDataConnections();

// The entry that carries packet data.
inline constexpr std::string_view kPacketDataEntry = "GPRS";

}  // namespace platform::emulated
