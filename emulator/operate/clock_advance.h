// Moving a frozen device clock forward through a span, starting every
// program whose request falls due in it at its own time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/operate/scheduler.h"
#include "platform/clock.h"

namespace emulator {

struct AdvanceOutcome {
  std::vector<FiredRequest> fired;
  // The process that was still busy when an idle wait ran out; the advance
  // stopped there, with the clock at that start's time.
  std::optional<std::u16string> busy;
};

// Called once the device has settled after each start.
using SettledHook = std::function<void(const FiredRequest&)>;
// Whether a due request is started; one that is not is taken all the same.
using StartFilter = std::function<bool(const platform::emulated::RunAtTimeRequest&)>;

// Requires a frozen clock. Fires in time order each request due by the end
// of the span (also those that the started programs register on the way),
// with the clock set to its time, and waits for the device to be idle after
// each; then sets the clock to the end. One advance of a device at a time:
// a second waits for the first, then goes on from its end. Requests already overdue start at
// the current time. Throws std::runtime_error when device.db cannot be
// written.
AdvanceOutcome AdvanceFrozenClock(platform::FileTime span, std::chrono::milliseconds idleTimeout,
                                  const SettledHook& settled = {}, const StartFilter& starts = {});

}  // namespace emulator
