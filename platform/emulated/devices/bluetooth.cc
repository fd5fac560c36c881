/*
 * Keeps the Bluetooth mode as a number in the device's meta values, where setting and reading
 * share one key and one upper limit, Discoverable.
 */
#include "platform/bluetooth.h"

#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr std::string_view kMetaMode = "state.bluetooth.mode";
constexpr int kErrorInvalidParameter = 87;

}  // namespace

int BthSetMode(uint32_t mode) {
  Journal("bluetooth", "BthSetMode " + std::to_string(mode));
  if (mode > static_cast<uint32_t>(BthMode::Discoverable)) {
    return kErrorInvalidParameter;
  }
  return emulated::WriteMetaNumber(kMetaMode, mode) ? 0 : kErrorInvalidParameter;
}

std::optional<BthMode> BthGetMode() {
  int64_t mode = emulated::ReadMetaNumber(kMetaMode, 0);
  // The stored number may be out of range; it is checked before the cast so that callers get only
  // values between 0 and Discoverable.
  if (mode < 0 || mode > static_cast<int64_t>(BthMode::Discoverable)) {
    return std::nullopt;
  }
  return static_cast<BthMode>(mode);
}

}  // namespace platform
