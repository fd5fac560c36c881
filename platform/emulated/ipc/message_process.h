// Who this process and thread are on the host, and whether the owner of a
// window row still runs: a pid counts only with the start time it had when
// the row was written, so a reused pid is not mistaken for the owner.
#pragma once

#include <cstdint>

#include "platform/emulated/storage/device_root.h"  // CurrentHostPid

namespace platform::emulated {

// Kernel thread id of the calling thread.
int64_t CurrentHostThread();
// Start time of a host process in clock ticks since boot; -1 when it does
// not run (a zombie does not count).
int64_t HostProcessStartTime(int pid);
int64_t CurrentProcessStartTime();
bool IsHostProcessAlive(int pid, int64_t startTime);
// Sends a signal to the process that has this pid and start time, held by a
// pidfd while it is checked, so a reused pid is never hit; false when that
// process no longer runs.
bool SignalHostProcess(int pid, int64_t startTime, int signal);

}  // namespace platform::emulated
