// The phone radio as device.db keeps it, shared by the RIL, the telephony
// line and the SIM: its equipment state and network registration, and the
// SIM's PIN lock.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::emulated {

inline constexpr std::string_view kMetaEquipmentState = "state.radio.equipment";
inline constexpr std::string_view kMetaNetwork = "state.radio.network";
inline constexpr std::string_view kMetaSimPin = "state.sim.pin";  // digest, empty: no PIN
inline constexpr std::string_view kMetaSimLocked = "state.sim.locked";
inline constexpr std::string_view kMetaSimAttempts = "state.sim.attempts";
inline constexpr int kSimAttempts = 3;

// The RIL equipment state (RIL_EQSTATE_*); a new device's radio is on.
uint32_t EquipmentState();
// Sets it; switching the radio on locks a SIM that has a PIN.
void SetEquipmentState(uint32_t state);

// Gives the SIM a PIN (empty: none) and a full set of attempts.
bool SetSimPin(std::u16string_view pin);

}  // namespace platform::emulated
