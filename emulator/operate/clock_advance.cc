/*
 * Steps a frozen clock from one due request to the next, waiting for an idle device after each
 * start before looking up the next. The span's end is set only once nothing due remains; a busy
 * device or failed write leaves earlier.
 */
#include "emulator/operate/clock_advance.h"

#include <algorithm>
#include <stdexcept>

#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/named_lock.h"

namespace emulator {

using platform::FileTime;

namespace {

std::string CannotWrite() {
  std::optional<std::filesystem::path> root = platform::emulated::DeviceRoot();
  return (root ? (*root / "device.db").string() : std::string("device.db")) +
         ": cannot be written (locked by another process?); the clock stays at " +
         platform::emulated::FormatDeviceTime(platform::emulated::DeviceNow());
}

}  // namespace

AdvanceOutcome AdvanceFrozenClock(FileTime span, std::chrono::milliseconds idleTimeout,
                                  const SettledHook& settled, const StartFilter& starts) {
  using namespace platform::emulated;
  // One advance at a time: another one's requests taken and clock moved
  // under this one would skip their starts.
  platform::NamedLock turn(u"\\kivdevice clock advance");
  AdvanceOutcome outcome;
  // Read under the lock: a second 1h advance that waited while the first went from 09:00 to 10:00
  // ends at 11:00.
  const FileTime start = GetClockState().frozenAt;
  const FileTime end = start + span;
  Scheduler scheduler;
  while (std::optional<Scheduler::Due> due = scheduler.NextDue(end)) {
    // Taken before the clock moves, so that a running daemon cannot start it
    // as well.
    TakeResult taken = scheduler.Take(due->request);
    // A request the filter refuses is already taken, so it is dropped and the clock does not move
    // for it.
    if (taken == TakeResult::Changed || (starts && !starts(due->request))) {
      continue;
    }
    // The later time keeps the clock from going back: a request due 08:00:05 with the clock at
    // 09:00:00 starts at 09:00:00.
    if (taken == TakeResult::Failed || !SetClockFrozen(platform::FileTimeToSystemTime(
                                           std::max(due->at, GetClockState().frozenAt)))) {
      throw std::runtime_error(CannotWrite());
    }
    outcome.fired.push_back(scheduler.Start(due->request));
    outcome.busy = WaitDeviceIdle(idleTimeout);
    scheduler.ReapStarted();
    if (outcome.busy) {
      return outcome;
    }
    if (settled) {
      settled(outcome.fired.back());
    }
  }
  if (!SetClockFrozen(platform::FileTimeToSystemTime(end))) {
    throw std::runtime_error(CannotWrite());
  }
  return outcome;
}

}  // namespace emulator
