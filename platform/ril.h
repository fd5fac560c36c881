// The radio interface layer (RIL): a client opens the radio with
// RIL_Initialize and gets the results of its commands asynchronously,
// through its result callback on a radio thread of its own process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace platform {

// A command id (positive) or a failure (negative), as the device's HRESULT.
using RilHResult = int32_t;
inline constexpr RilHResult RIL_E_FAIL = -2147467259;  // 0x80004005

// Result codes handed to the result callback.
inline constexpr uint32_t RIL_RESULT_OK = 1;
inline constexpr uint32_t RIL_RESULT_ERROR = 3;

inline constexpr uint32_t RIL_EQSTATE_MINIMUM = 1;  // radio off
inline constexpr uint32_t RIL_EQSTATE_FULL = 2;     // radio on

inline constexpr uint32_t RIL_OPSELMODE_AUTOMATIC = 1;

// (result code, command id, result data, parameter of RIL_Initialize)
using RilResultCallback = std::function<void(uint32_t code, RilHResult command,
                                             std::span<const uint8_t> data, uint32_t param)>;
// (notification code, data, parameter of RIL_Initialize)
using RilNotifyCallback =
    std::function<void(uint32_t code, std::span<const uint8_t> data, uint32_t param)>;

class RilClient;
class RilHandle;
RilHResult RIL_Deinitialize(RilHandle& handle);

// An open RIL connection; RIL_Deinitialize ends it, and so does destruction.
class RilHandle {
 public:
  RilHandle(RilHandle&&) noexcept;
  RilHandle& operator=(RilHandle&&) noexcept;
  ~RilHandle();

  explicit RilHandle(std::unique_ptr<RilClient> client);

  // The client behind the handle (the emulated radio's view); null once
  // deinitialized.
  RilClient* client() const { return m_client.get(); }
  explicit operator bool() const { return m_client != nullptr; }

 private:
  friend RilHResult RIL_Deinitialize(RilHandle& handle);
  std::unique_ptr<RilClient> m_client;
};

// Registers this process as a radio client on port (1 is the first).
std::optional<RilHandle> RIL_Initialize(uint32_t port, RilResultCallback result,
                                        RilNotifyCallback notify, uint32_t notificationClasses,
                                        uint32_t param);
// Sets the radio's equipment state; the result arrives later.
RilHResult RIL_SetEquipmentState(RilHandle& handle, uint32_t state);
// Registers on the network (automatic operator selection: no operator).
RilHResult RIL_RegisterOnNetwork(RilHandle& handle, uint32_t selectionMode);
// Ends the connection after the pending results have been delivered.
RilHResult RIL_Deinitialize(RilHandle& handle);

}  // namespace platform
