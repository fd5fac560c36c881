// How the processes of the system, and the outside components that show the
// current mode, find each other's windows.
#pragma once

#include <string_view>

#include "platform/window.h"

namespace kiv {

// The first top-level window whose title equals the given one ignoring
// letter case, or None.
platform::Hwnd FindWindowByTitle(std::u16string_view title);

// Tells the outside today-screen window(s) (a title containing "varireza")
// and the outside "vararuz" window that the mode has changed.
void NotifyModeChanged();

}  // namespace kiv
