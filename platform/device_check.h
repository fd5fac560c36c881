// Whether the device can be used at all, asked by a program before it
// touches anything.
#pragma once

#include <optional>
#include <string>

namespace platform {

// What keeps a program from using the device (no device named, a missing,
// damaged or read-only device store), as one line; none when it can.
std::optional<std::u16string> CheckDevice();

}  // namespace platform
