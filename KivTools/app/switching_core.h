// The steps every switch of mode shares.
#pragma once

#include <string_view>

namespace kiv {

// Applies a mode file: its settings, then its notification blocks. A file
// that does not open applies nothing.
void ApplyModeFile(std::u16string_view modePath);

}  // namespace kiv
