// The device's run-at-time service: starts a program at a local time. One
// request is kept per executable path.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace platform {

// A time replaces the path's earlier request; no time cancels it. False
// when the time is not a real date or the request cannot be kept.
bool CeRunAppAtTime(std::u16string_view appName, const std::optional<SystemTime>& time);

}  // namespace platform
