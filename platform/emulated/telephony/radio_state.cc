/*
 * Keeps the radio's equipment state, network registration and SIM lock in meta rows, with no copy
 * in memory, so each reader sees the last state written.
 */
#include "platform/emulated/telephony/radio_state.h"

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/ril.h"

namespace platform::emulated {

uint32_t EquipmentState() {
  return static_cast<uint32_t>(ReadMetaNumber(kMetaEquipmentState, RIL_EQSTATE_FULL));
}

void SetEquipmentState(uint32_t state) {
  // Read the old state before overwriting it: only a change to full locks the SIM, while repeating
  // full leaves an unlocked SIM open.
  uint32_t before = EquipmentState();
  WriteMetaNumber(kMetaEquipmentState, state);
  if (state == RIL_EQSTATE_FULL && before != RIL_EQSTATE_FULL) {
    bool hasPin = !ReadMeta(kMetaSimPin).value_or("").empty();
    WriteMeta(kMetaSimLocked, hasPin ? "1" : "0");
  }
  // Leaving the full state also drops the network registration.
  if (state != RIL_EQSTATE_FULL) {
    WriteMeta(kMetaNetwork, "none");
  }
}

bool SetSimPin(std::u16string_view pin) {
  return WriteMeta(kMetaSimPin, pin.empty() ? std::string() : SecretDigest(pin)) &&
         WriteMetaNumber(kMetaSimAttempts, kSimAttempts) &&
         WriteMeta(kMetaSimLocked, pin.empty() ? "0" : "1");
}

}  // namespace platform::emulated
