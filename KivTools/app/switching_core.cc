/*
 * Runs both passes on one ModeApplier, each given the mode file's path.
 */
#include "KivTools/app/switching_core.h"

#include "KivTools/modes/apply_driver.h"

namespace kiv {

void ApplyModeFile(std::u16string_view modePath) {
  ModeApplier applier;
  applier.ApplyMode(modePath);
  applier.ApplyNotifications(modePath);
}

}  // namespace kiv
