// The message layer stands below the window toolkit. Where a message needs
// the toolkit (its own messages, painting before a thread waits) the layer
// calls these hooks, which the toolkit sets before it makes its first
// window: a process without windows has nothing for them to do.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform::emulated {

struct WindowHooks {
  // Messages the toolkit answers itself, before the window procedure.
  bool (*ownsMessage)(uint32_t message) = nullptr;
  LResult (*handleMessage)(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) = nullptr;
  // Before a thread of this process waits for messages.
  void (*beforeIdle)() = nullptr;
};

// hooks must outlive the process; setting them again replaces them.
void SetWindowHooks(const WindowHooks& hooks);

// False while no hooks are set.
bool IsToolkitOwnMessage(uint32_t message);
// 0 while no hooks are set.
LResult HandleToolkitOwnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
void RunBeforeIdle();

}  // namespace platform::emulated
