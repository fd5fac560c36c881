/*
 * Converts between calendar fields and 100 ns ticks since 1601, and derives the device's time from
 * the clock state in device.db: either frozen at a fixed time, or host local time plus a
 * millisecond offset. The setters all write through WriteClock, while DeviceNow, GetTickCount and
 * Sleep ask for the state on every call.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/ipc/daemon_poke.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDay = 134'774;

// Proleptic Gregorian calendar, days since 1970-01-01.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, so that a leap day comes last and shifts no month after it:
  // 2024-02-29 becomes year 2023 with dayOfYear 337 + 28 = 365.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

void CivilFromDays(int64_t days, SystemTime& out) {
  days += 719'468;
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t dayOfEra = days - era * 146'097;
  // Takes the leap days out first, so that a leap day stays in its own year: day 1460 gives (1460
  // - 1) / 365 = 3, where a plain division gives 4.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  out.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  out.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2));
}

}  // namespace

FileTime SystemTimeToFileTime(const SystemTime& time) {
  // Fields beyond their range carry over instead of failing: February 30 of 2026 gives the ticks
  // of March 2. ParseDeviceTime depends on this to find dates that do not exist.
  int64_t days = DaysFromCivil(time.year, time.month, time.day) + kUnixEpochDay;
  int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
  return static_cast<FileTime>(seconds * kTicksPerSecond + time.milliseconds * kTicksPerMs);
}

SystemTime FileTimeToSystemTime(FileTime time) {
  SystemTime out;
  int64_t ms = static_cast<int64_t>(time / kTicksPerMs);
  int64_t days = ms / (kSecondsPerDay * 1000);
  int64_t msOfDay = ms % (kSecondsPerDay * 1000);
  CivilFromDays(days - kUnixEpochDay, out);
  out.dayOfWeek = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = static_cast<int>(msOfDay / 3'600'000);
  out.minute = static_cast<int>(msOfDay / 60'000 % 60);
  out.second = static_cast<int>(msOfDay / 1000 % 60);
  out.milliseconds = static_cast<int>(msOfDay % 1000);
  return out;
}

SystemTime GetLocalTime() {
  return FileTimeToSystemTime(emulated::DeviceNow());
}

uint32_t GetTickCount() {
  emulated::ClockState state = emulated::GetClockState();
  // A frozen count moves only when the clock is set anew. Both casts keep the low 32 bits, so
  // counts wrap after about 49.7 days and should be compared by unsigned difference.
  if (state.frozen) {
    return static_cast<uint32_t>(state.frozenAt / kTicksPerMs);
  }
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void Sleep(uint32_t milliseconds) {
  if (emulated::GetClockState().frozen) {
    Journal("clock", "Sleep " + std::to_string(milliseconds));
    return;
  }
  // Other processes must see this one's writes before it pauses, not after.
  emulated::CommitBurst();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform

namespace platform::emulated {

namespace {

bool WriteClock(bool frozen, FileTime frozenAt, int64_t offsetMs) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return false;
  }
  bool written =
      db->Prepare("UPDATE clock SET frozen = ?, frozen_at = ?, offset_ms = ? WHERE id = 1")
          .Bind(1, int64_t{frozen})
          .Bind(2, static_cast<int64_t>(frozenAt))
          .Bind(3, offsetMs)
          .Run();
  PokeDaemon();  // what is due depends on the time
  return written;
}

}  // namespace

bool SetClockFrozen(const SystemTime& time) {
  return WriteClock(true, SystemTimeToFileTime(time), 0);
}

bool SetClockReal() {
  return WriteClock(false, 0, 0);
}

std::optional<FileTime> OffsetTime(FileTime hostNow, int64_t milliseconds) {
  int64_t ticks = 0;
  int64_t shifted = 0;
  // A huge offset would overflow the signed arithmetic, which is undefined, so both steps are
  // checked; a negative sum lies before 1601.
  if (__builtin_mul_overflow(milliseconds, kTicksPerMs, &ticks) ||
      __builtin_add_overflow(static_cast<int64_t>(hostNow), ticks, &shifted) || shifted < 0) {
    return std::nullopt;
  }
  // Only times that "clock set" takes: years 1601 to 9999.
  SystemTime last{9999, 12, 0, 31, 23, 59, 59, 999};
  if (shifted > static_cast<int64_t>(SystemTimeToFileTime(last))) {
    return std::nullopt;
  }
  return static_cast<FileTime>(shifted);
}

bool SetClockOffset(int64_t milliseconds) {
  return OffsetTime(HostLocalNow(), milliseconds) && WriteClock(false, 0, milliseconds);
}

FileTime DeviceNow() {
  ClockState state = GetClockState();
  if (state.frozen) {
    return state.frozenAt;
  }
  FileTime host = HostLocalNow();
  // An offset accepted when it was set can leave the range later, as host time moves on; the
  // device then shows plain host time.
  return OffsetTime(host, state.offsetMs).value_or(host);
}

std::string FormatDeviceTime(FileTime time) {
  SystemTime t = FileTimeToSystemTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::optional<SystemTime> ParseDeviceTime(std::string_view text) {
  SystemTime t;
  int consumed = 0;
  std::string copy(text);
  // consumed is set after the minutes and again after the seconds (16, then 19), so comparing it
  // with the length accepts both forms and refuses trailing text.
  int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d%n:%2d%n", &t.year, &t.month, &t.day,
                           &t.hour, &t.minute, &consumed, &t.second, &consumed);
  if (fields < 5 || static_cast<size_t>(consumed) != copy.size()) {
    return std::nullopt;
  }
  // A date that does not exist comes back changed: 2023-02-29 returns as March 1. The time fields
  // need their own limits, since 10:60 would only carry into the hour. The result also gains the
  // weekday.
  SystemTime checked = FileTimeToSystemTime(SystemTimeToFileTime(t));
  if (t.year < 1601 || checked.year != t.year || checked.month != t.month || checked.day != t.day ||
      t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0) {
    return std::nullopt;
  }
  return checked;
}

}  // namespace platform::emulated
