// Spans of device time as an operator writes them: "90s", "25m", "2h",
// "3d", or several joined ("1h30m").
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace emulator {

// The longest span one command moves the clock.
inline constexpr int kMaxSpanDays = 366;

// The span in 100-nanosecond units; none for anything else, or beyond
// kMaxSpanDays.
std::optional<platform::FileTime> ParseDuration(std::string_view text);

}  // namespace emulator
