// Control of the device clock, kept in device.db so that every process of
// the device sees the same time. For kivdevice and tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
bool SetClockFrozen(const SystemTime& time);
// Host local time again, without an offset.
bool SetClockReal();
// Host local time shifted by an offset; false, and no change, for an offset
// that leads outside the years 1601 to 9999 (those "set" takes).
bool SetClockOffset(int64_t milliseconds);
// Host local time shifted by an offset; none outside those years.
std::optional<FileTime> OffsetTime(FileTime hostNow, int64_t milliseconds);

// The device's local time now.
FileTime DeviceNow();

// Host local time now, as the device's running clock counts it.
FileTime HostLocalNow();
// SQL for the device time now, given HostLocalNow() as parameter ?1: a row
// stamped in the same statement reads the clock in the same transaction.
inline constexpr std::string_view kDeviceNowSql =
    "coalesce((SELECT CASE WHEN frozen THEN frozen_at ELSE ?1 + offset_ms * 10000 END "
    "FROM clock WHERE id = 1), ?1)";

// "YYYY-MM-DD HH:MM:SS".
std::string FormatDeviceTime(FileTime time);
// Reads "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD HH:MM"); none for anything
// else or a date that does not exist.
std::optional<SystemTime> ParseDeviceTime(std::string_view text);

}  // namespace platform::emulated
