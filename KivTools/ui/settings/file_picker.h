// The file browser as the Miscellaneous page uses it.
#pragma once

#include <string>
#include <string_view>

namespace kiv::settings {

// The path picked in the file browser that passes the filter; empty when
// the browser was cancelled or the path does not pass.
std::u16string PickFile(std::u16string_view filter);

}  // namespace kiv::settings
