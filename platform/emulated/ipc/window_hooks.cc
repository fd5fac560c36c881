/*
 * Holds one process-wide pointer to the toolkit's table of hooks and passes message and idle calls
 * through it. A table that is set needs all three functions, since only the table pointer is
 * tested.
 */
#include "platform/emulated/ipc/window_hooks.h"

#include <atomic>

namespace platform::emulated {

namespace {

// Threads read them while another makes the first window.
std::atomic<const WindowHooks*> g_hooks = nullptr;

}  // namespace

void SetWindowHooks(const WindowHooks& hooks) {
  // Pairs with the acquire loads below: a thread that sees the pointer sees the filled table too.
  g_hooks.store(&hooks, std::memory_order_release);
}

bool IsToolkitOwnMessage(uint32_t message) {
  const WindowHooks* hooks = g_hooks.load(std::memory_order_acquire);
  return hooks && hooks->ownsMessage(message);
}

LResult HandleToolkitOwnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const WindowHooks* hooks = g_hooks.load(std::memory_order_acquire);
  return hooks ? hooks->handleMessage(hwnd, message, wParam, lParam) : 0;
}

void RunBeforeIdle() {
  if (const WindowHooks* hooks = g_hooks.load(std::memory_order_acquire)) {
    hooks->beforeIdle();
  }
}

}  // namespace platform::emulated
