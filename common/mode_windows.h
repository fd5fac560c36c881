// How the processes of the system, and the outside components that show the
// current mode, find each other's windows.
#pragma once

#include <string_view>

#include "platform/window.h"

namespace kiv {

// Titles of the windows that other processes look for.
inline constexpr std::u16string_view kBackgroundWindowTitle = u"KivWnd";
inline constexpr std::u16string_view kToolsWindowTitle = u"KivTools";
inline constexpr std::u16string_view kMenuWindowTitle = u"KivMenu";
inline constexpr std::u16string_view kGraphWindowTitle = u"KivGraph";
inline constexpr std::u16string_view kLockWindowTitle = u"KivLockMenu";

// The first top-level window whose title equals the given one ignoring
// letter case, or None.
platform::Hwnd FindWindowByTitle(std::u16string_view title);

// Tells the outside today-screen window(s) (a title containing "varireza")
// and the outside "vararuz" window that the mode has changed.
void NotifyModeChanged();

}  // namespace kiv
