/*
 * Looks up a stored ring script in kRingTypes by linear search, and its name through the position
 * found.
 */
#include "KivTools/rules/ring_types.h"

#include "common/text.h"

namespace kiv {

int RingTypePosition(std::u16string_view script) {
  // Only the input is lowered, so the table's scripts must be lower case to match.
  const std::u16string lower = ToLower(script);
  for (size_t position = 1; position < kRingTypes.size(); ++position) {
    if (lower == kRingTypes[position].script) {
      return static_cast<int>(position);
    }
  }
  return 0;
}

std::u16string_view RingTypeName(std::u16string_view script) {
  const int position = RingTypePosition(script);
  return position == 0 ? std::u16string_view() : kRingTypes[static_cast<size_t>(position)].name;
}

}  // namespace kiv
