// The text fields the windows read into, one name and size each: what a
// window shows is cut to its field, as the device's fixed buffers cut it.
#pragma once

#include <cstddef>

namespace kiv {

// A translated button or menu caption.
inline constexpr size_t kCaptionField = 50;
// A mode's name as the menu and the lock screen read it from its file: a
// hand-edited file may hold a longer name than the editor lets one type
// (kModeNameField).
inline constexpr size_t kModeNameText = 260;

}  // namespace kiv
