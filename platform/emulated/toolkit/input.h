// Input from the screen: taps at screen points, keys and typed text, as a
// finger and the keyboard produce them. They go to the process that owns
// the window under the finger (keys: the foreground window's process),
// which hit-tests them into its controls. Any thread or process may inject.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "platform/emulated/toolkit/toolkit.h"

namespace platform::emulated {

// The topmost visible top-level window at a screen point; None outside all.
Hwnd WindowAtPoint(Point screen);

// False when no window takes the input. Delivery is asynchronous: the
// owner handles it in its message loop.
bool InjectTap(Point screen, uint32_t keyFlags = 0, TapKind kind = TapKind::Single);
// virtualKey may carry kShiftKeyFlag.
bool InjectKey(uint32_t virtualKey);
// Scrolls the list, tree or open drop-down under the point by rows.
bool InjectScroll(Point screen, int rows);
bool InjectText(std::u16string_view text);

// The visible windows, topmost first, with their controls; UTF-8 lines.
std::string DescribeScreen();

}  // namespace platform::emulated
