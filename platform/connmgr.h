// The connection manager: a request for a data connection stays in force
// until it is released, also after the requesting process has ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr uint32_t CONNMGR_PARAM_GUIDDESTNET = 0x1;
inline constexpr uint32_t CONNMGR_FLAG_PROXY_HTTP = 0x1;
inline constexpr uint32_t CONNMGR_PRIORITY_HIPRIBKGND = 0x200;
// The destination network "The Internet".
inline constexpr char16_t kInternetNetwork[] = u"{436EF144-B4FB-4863-A041-8F905A62C572}";

struct ConnMgrConnectionInfo {
  uint32_t size = 64;
  uint32_t params = 0;
  uint32_t flags = 0;
  uint32_t priority = 0;
  bool exclusive = false;
  bool disabled = false;
  std::u16string destinationNetwork;  // a GUID in braces
  uint32_t notifyWindow = 0;
  uint32_t notifyMessage = 0;
  uint32_t notifyParam = 0;
  uint64_t maxCost = 0;
  uint32_t bandwidth = 0;
  uint32_t latency = 0;
};

// A connection request; the device keeps it until ConnMgrReleaseConnection.
enum class ConnectionHandle : int64_t {};

std::optional<ConnectionHandle> ConnMgrEstablishConnection(const ConnMgrConnectionInfo& info);
// cache 0: the connection is dropped with the request.
bool ConnMgrReleaseConnection(ConnectionHandle handle, int32_t cache);

}  // namespace platform
