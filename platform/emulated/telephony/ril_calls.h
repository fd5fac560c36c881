// The emulated radio's call and cell state in device.db, and the delivery of
// its notifications to every radio client of the device, whatever process
// holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RilClient;
}

namespace platform::emulated {

inline constexpr std::string_view kMetaCallState = "state.radio.call";
inline constexpr std::string_view kMetaCaller = "state.radio.caller";
inline constexpr std::string_view kMetaRings = "state.radio.rings";
inline constexpr std::string_view kMetaCellLac = "state.radio.cell.lac";
inline constexpr std::string_view kMetaCellId = "state.radio.cell.id";
inline constexpr std::string_view kMetaCellReporting = "state.radio.cellreporting";
inline constexpr std::string_view kMetaAudioDevices = "state.radio.audio";

enum class CallState { Idle, Incoming, Dialing, Connected };

CallState CurrentCallState();
const char* CallStateName(CallState state);

// Operator events, as the network would cause them. False when the call
// state does not allow the event (a ring without an incoming call, ...).
// An empty number is a withheld caller.
bool InjectIncomingCall(std::u16string_view number);
bool InjectRing();
bool InjectDial(std::u16string_view number);
bool ConnectCall();
bool DisconnectCall();
bool SetServingCell(uint32_t lac, uint32_t cellId);

struct ServingCell {
  uint32_t lac = 0;
  uint32_t cellId = 0;
};
// None until a cell has been set.
std::optional<ServingCell> CurrentServingCell();

// Hands a notification to every open client that asked for its class.
void BroadcastNotification(uint32_t code, std::span<const uint8_t> data);

// Clients of this process, reached without a socket.
void AddLocalClient(RilClient* client);
void RemoveLocalClient(RilClient* client);

// The open clients: "id pid classes" per line.
std::vector<std::string> DescribeClients();

}  // namespace platform::emulated
