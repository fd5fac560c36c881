/*
 * Compares numbers, not text: "10x" reads as 10 and holds the lock, while "" reads as 0.
 */
#include "common/switch_hold.h"

#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

bool HoldsLock(std::u16string_view switchOption) {
  return ReadsAs(switchOption) == ReadsAs(kHoldLock);
}

bool HoldsCalendar(std::u16string_view switchOption) {
  return ReadsAs(switchOption) == ReadsAs(kHoldCalendar);
}

}  // namespace kiv
