// Process creation from a device path. A Kivanta program runs for real; any
// other executable becomes a simulated process of the process table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr uint32_t CREATE_NEW_CONSOLE = 0x10;

struct ProcessInformation {
  int64_t processId = 0;  // the row of the device's process table
};

// None when the file does not exist or cannot be started.
std::optional<ProcessInformation> CreateProcess(std::u16string_view applicationName,
                                                std::u16string_view commandLine,
                                                uint32_t creationFlags);

}  // namespace platform
