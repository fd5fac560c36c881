// The lists of sound files the editor offers: ring tones from the ring
// folder the device's sound settings name, notification sounds from
// \windows.
#pragma once

#include <string>
#include <string_view>

#include "platform/window.h"

namespace kiv::settings {

// The folder of the ring category's "Directory" without its last part,
// lower-cased; \windows itself becomes \windows\rings, and so does a
// category that cannot be read.
std::u16string RingToneFolder();

// Adds the names (with extension) of the files matching folder\*extension.
void AddFilesToList(platform::Hwnd list, std::u16string_view folder, std::u16string_view extension);

// The ring tones of \windows (".wma") and of the ring folder; position 0
// selected.
void FillRingToneList(platform::Hwnd list);

// The lower-cased names without extension of \windows\*.wav; position 0
// selected.
void FillNotificationSoundList(platform::Hwnd list);

}  // namespace kiv::settings
