// Control of the device clock, kept in device.db (storage/stored_clock.h) so
// that every process of the device sees the same time. For kivdevice and
// tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/emulated/storage/stored_clock.h"

namespace platform::emulated {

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

// "YYYY-MM-DD HH:MM:SS".
std::string FormatDeviceTime(FileTime time);
// Reads "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD HH:MM"); none for anything
// else or a date that does not exist.
std::optional<SystemTime> ParseDeviceTime(std::string_view text);

}  // namespace platform::emulated
