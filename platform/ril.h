// The radio interface layer (RIL): a client opens the radio with
// RIL_Initialize and gets the results of its commands asynchronously,
// through its result callback on a radio thread of its own process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Notification classes a client asks for; a notification code carries its
// class in the upper half.
inline constexpr uint32_t RIL_NCLASS_CALLCTRL = 0x00010000;
inline constexpr uint32_t RIL_NCLASS_SUPSERVICE = 0x00080000;
inline constexpr uint32_t RIL_NCLASS_ALL = 0x00FF0000;
inline constexpr uint32_t RIL_NCLASS_DEVSPECIFIC = 0x80000000;

inline constexpr uint32_t RIL_NOTIFY_RING = 0x00010001;
inline constexpr uint32_t RIL_NOTIFY_CONNECT = 0x00010002;
inline constexpr uint32_t RIL_NOTIFY_DISCONNECT = 0x00010003;
inline constexpr uint32_t RIL_NOTIFY_DIAL = 0x0001000A;
inline constexpr uint32_t RIL_NOTIFY_CALLERID = 0x00080001;

inline constexpr size_t MAXLENGTH_ADDRESS = 256;
inline constexpr uint32_t RIL_PARAM_A_ADDRESS = 0x8;
inline constexpr uint32_t RIL_PARAM_RPI_ADDRESS = 0x1;

// A phone number as the radio reports it; the text ends at its first zero.
struct RilAddress {
  uint32_t size = sizeof(RilAddress);
  uint32_t params = 0;
  uint32_t type = 0;
  uint32_t numPlan = 0;
  char16_t address[MAXLENGTH_ADDRESS] = {};
};

// The data of RIL_NOTIFY_CALLERID.
struct RilRemotePartyInfo {
  uint32_t size = sizeof(RilRemotePartyInfo);
  uint32_t params = 0;
  RilAddress address;
  uint32_t validity = 0;
};

inline constexpr uint32_t RIL_PARAM_CTI_LOCATIONAREACODE = 0x4;
inline constexpr uint32_t RIL_PARAM_CTI_CELLID = 0x8;

// The result data of RIL_GetCellTowerInfo.
struct RilCellTowerInfo {
  uint32_t size = sizeof(RilCellTowerInfo);
  uint32_t params = 0;
  uint32_t mobileCountryCode = 0;
  uint32_t mobileNetworkCode = 0;
  uint32_t locationAreaCode = 0;
  uint32_t cellId = 0;
};

// A call in progress, as RIL_GetCallList reports it (one per call).
inline constexpr uint32_t RIL_PARAM_CI_STATUS = 0x8;
inline constexpr uint32_t RIL_CALLSTAT_ACTIVE = 1;
inline constexpr uint32_t RIL_CALLSTAT_ONHOLD = 2;
inline constexpr uint32_t RIL_CALLSTAT_DIALING = 3;
inline constexpr uint32_t RIL_CALLSTAT_INCOMING = 5;

struct RilCallInfo {
  uint32_t size = sizeof(RilCallInfo);
  uint32_t params = 0;
  uint32_t id = 0;
  uint32_t status = 0;
};

inline constexpr uint32_t RIL_AUDIO_NONE = 0;
inline constexpr uint32_t RIL_AUDIO_HANDSET = 1;

struct RilAudioDevices {
  uint32_t size = sizeof(RilAudioDevices);
  uint32_t params = 0x3;
  uint32_t txDevice = RIL_AUDIO_NONE;
  uint32_t rxDevice = RIL_AUDIO_NONE;
};

// The bytes of a radio structure, as results and notifications carry them.
template <typename T>
std::vector<uint8_t> RilBytes(const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(bytes, bytes + sizeof(T));
}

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

// Asks for the serving cell; it arrives as a RilCellTowerInfo result.
RilHResult RIL_GetCellTowerInfo(RilHandle& handle);
// Asks for the calls in progress; they arrive as one result holding a
// RilCallInfo per call (no data when there is none).
RilHResult RIL_GetCallList(RilHandle& handle);
// A vendor command: its parameter block is passed to the radio as it is.
RilHResult RIL_DevSpecific(RilHandle& handle, std::span<const uint8_t> params);
// Call control; every client is notified of the changed call.
RilHResult RIL_Answer(RilHandle& handle);
RilHResult RIL_Hangup(RilHandle& handle);
RilHResult RIL_SetAudioDevices(RilHandle& handle, const RilAudioDevices& devices);

}  // namespace platform
