// The pending run-at-time requests of the device, for its scheduler and
// kivdevice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform::emulated {

struct RunAtTimeRequest {
  std::u16string path;  // as the program gave it
  FileTime time = 0;    // local device time
};

// Earliest first.
std::vector<RunAtTimeRequest> PendingRunAtTime();

// Removes and returns the earliest request due at or before the time.
std::optional<RunAtTimeRequest> TakeDueRunAtTime(FileTime until);

enum class TakeResult { Taken, Changed, Failed };
// Removes the path's request if it still asks for that time: Changed when
// its program replaced or cancelled it meanwhile, Failed when device.db
// cannot be written.
TakeResult TakeRunAtTime(const RunAtTimeRequest& request);

}  // namespace platform::emulated
