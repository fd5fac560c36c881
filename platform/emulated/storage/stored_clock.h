// The device clock as device.db keeps it: frozen at a time, or host local
// time plus an offset. The journal stamps its rows with it; setting it and
// the device's time functions belong to the clock service.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace platform::emulated {

struct ClockState {
  bool frozen = false;
  FileTime frozenAt = 0;  // local device time, while frozen
  int64_t offsetMs = 0;   // added to host local time, while real
};

// A device without a database runs on host time.
ClockState GetClockState();

// Host local time now, as the device's running clock counts it.
FileTime HostLocalNow();
// SQL for the device time now, given HostLocalNow() as parameter ?1: a row
// stamped in the same statement reads the clock in the same transaction.
inline constexpr std::string_view kDeviceNowSql =
    "coalesce((SELECT CASE WHEN frozen THEN frozen_at ELSE ?1 + offset_ms * 10000 END "
    "FROM clock WHERE id = 1), ?1)";

}  // namespace platform::emulated
