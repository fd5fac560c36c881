/*
 * Reads the stored clock row and, separately, turns the host's local time into 100-nanosecond
 * ticks since 1601. Neither function applies the offset or the freeze to the other's result; a
 * caller combines them.
 */
#include "platform/emulated/storage/stored_clock.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "platform/emulated/storage/device_db.h"

namespace platform::emulated {

namespace {

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

}  // namespace

ClockState GetClockState() {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return {};
  }
  Statement query = db->Prepare("SELECT frozen, frozen_at, offset_ms FROM clock WHERE id = 1");
  if (!query.Next()) {
    // A missing row gives the same defaults as a missing database: not frozen, offset zero.
    return {};
  }
  return ClockState{query.Int(0) != 0, static_cast<FileTime>(query.Int(1)), query.Int(2)};
}

FileTime HostLocalNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // The zone offset goes in before scaling, so the ticks name local wall time: Unix second 0 at
  // UTC+1 becomes (3600 + 11644473600) * 10000000.
  int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
  return static_cast<FileTime>((localSeconds + kUnixEpochSeconds) * kTicksPerSecond +
                               ms * kTicksPerMs);
}

}  // namespace platform::emulated
