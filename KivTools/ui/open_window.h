// The one window of a kind on the device: a second start finds it by title
// in any process instead of opening another.
#pragma once

#include <string_view>

namespace kiv {

// When a window with this title is open (in any process), brings it and the
// windows it owns to the front and returns true.
bool BringOpenWindowToFront(std::u16string_view title);

}  // namespace kiv
