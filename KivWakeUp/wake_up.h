// The wake-up helper: each run schedules the next one and asks the
// background window to restart its radio connection, which re-reads the
// serving cell.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace kiv {

inline constexpr platform::FileTime kTicksPerMinute = 600'000'000;
inline constexpr platform::FileTime kDefaultWakeUpInterval = 10 * kTicksPerMinute;
// A shorter interval (0:0, a negative one) would start the helper again at
// once, over and over.
inline constexpr platform::FileTime kMinimumWakeUpInterval = 1 * kTicksPerMinute;

// The stored "hours:minutes" interval as 100-ns ticks: ten minutes without a
// colon, at least the minimum; none when it runs past any date the device
// can keep.
std::optional<platform::FileTime> WakeUpInterval(std::u16string_view stored);

// The time of the next run, none when it cannot be scheduled.
std::optional<platform::SystemTime> NextWakeUp(const platform::SystemTime& now,
                                               std::u16string_view stored);

// One run of the helper; its result.
int RunWakeUp();

}  // namespace kiv
