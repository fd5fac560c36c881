// The device clock: host time plus an offset, or frozen at a set time.
#pragma once

#include <cstdint>

namespace platform {

struct SystemTime {
  int year = 1601;
  int month = 1;      // 1..12
  int dayOfWeek = 0;  // 0 = Sunday
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// 100-nanosecond intervals since 1601-01-01.
using FileTime = uint64_t;

SystemTime GetLocalTime();
uint32_t GetTickCount();
// Under a frozen clock a sleep returns at once and is journaled.
void Sleep(uint32_t milliseconds);

FileTime SystemTimeToFileTime(const SystemTime& time);
// Fills every field, the weekday included.
SystemTime FileTimeToSystemTime(FileTime time);

}  // namespace platform
