// "AppRunAtTime": what the program does when the run-at-time service starts
// it at a registered moment.
#pragma once

namespace kiv {

// Wakes the device, ends a lock hold whose time has come, runs the calendar
// and time checks and registers the next wake-up.
void RunScheduledWakeUp();

// Under the lock hold: frees switching and makes the recorded mode current.
// A recorded mode without a mode file leaves the current mode as it is.
void EndLockHold();

}  // namespace kiv
