// What the emulated change locks of files show to tests.
#pragma once

#include <string_view>

namespace platform::emulated {

// Threads of this process that are waiting to take the change lock of the
// file (a thread that holds it and takes it again does not count).
int ChangeLockWaiters(std::u16string_view path);

}  // namespace platform::emulated
