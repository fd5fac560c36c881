/*
 * Records the system power state and, when the system is turned on, lights the emulated display by
 * writing the value the display service reads.
 */
#include "platform/power_state.h"

#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr std::string_view kMetaSystemPower = "state.power.system";
// Shared with the display service: turning the system on lights the screen.
constexpr std::string_view kMetaDisplayPower = "state.display.power";
// The number the display service reads back as On.
constexpr int64_t kDisplayOn = 1;

}  // namespace

bool SetSystemPowerState(std::u16string_view stateName, uint32_t powerState, uint32_t options) {
  Journal("power",
          "SetSystemPowerState " +
              (stateName.empty() ? std::string("NULL") : emulated::JournalWord(stateName)) + " " +
              emulated::Hex(powerState) + " " + emulated::Hex(options));
  if (!stateName.empty() || (powerState != POWER_STATE_ON && powerState != POWER_STATE_SUSPEND)) {
    return false;
  }
  // The display comes first: if its value cannot be written, the system state stays unchanged.
  // Suspend leaves the display value alone.
  if (powerState == POWER_STATE_ON && !emulated::WriteMetaNumber(kMetaDisplayPower, kDisplayOn)) {
    return false;
  }
  return emulated::WriteMetaNumber(kMetaSystemPower, powerState);
}

}  // namespace platform
