// The device's run-at-time service seen from its operator: starting the
// programs whose requests have come due, for the daemon and for clock
// advance.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/emulated/clock/run_at_time.h"

namespace emulator {

// One request handed to its program.
struct FiredRequest {
  platform::emulated::RunAtTimeRequest request;
  platform::FileTime firedAt = 0;  // device time of the start
  int hostPid = -1;                // -1 when the program could not start
  std::string error;               // why it could not start
};

// Picks the due requests and starts them. A program that asks again for a
// time it has already been started at (or earlier) waits one second of
// device time, so that a request for "now" cannot start it in a loop.
class Scheduler {
 public:
  struct Due {
    platform::emulated::RunAtTimeRequest request;  // as stored
    platform::FileTime at = 0;                     // when it may start
  };
  // The request to fire next: the earliest that may start at or before
  // `until`. None when nothing is due by then.
  std::optional<Due> NextDue(platform::FileTime until) const;
  // The effective time of the earliest pending request; none without one.
  std::optional<platform::FileTime> NextTime() const;

  // Removes the request: Changed when its program changed it first, Failed
  // when device.db cannot be written (locked by another process).
  platform::emulated::TakeResult Take(const platform::emulated::RunAtTimeRequest& request);
  // Starts a taken request's program with the word "AppRunAtTime" as a
  // device process, now.
  FiredRequest Start(const platform::emulated::RunAtTimeRequest& request);
  // Collects the programs this scheduler started that have ended since;
  // other children of the process (a command's program) are left to
  // whoever started them.
  void ReapStarted();

 private:
  platform::FileTime EffectiveTime(const platform::emulated::RunAtTimeRequest& request) const;

  std::map<std::u16string, platform::FileTime> m_lastFired;  // by lower-case path
  std::set<int> m_started;                                   // host pids not yet reaped
};

}  // namespace emulator
