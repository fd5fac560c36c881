// What a "SwitchOption" value holds, read as a number as the device's
// runtime reads it: a hand-edited "010" or " 10" holds as "10" does.
#pragma once

#include <string_view>

namespace kiv {

// The lock screen holds the mode.
bool HoldsLock(std::u16string_view switchOption);
// A calendar appointment holds the mode.
bool HoldsCalendar(std::u16string_view switchOption);

}  // namespace kiv
