// Drives the dialogs of a user-interface thread without a screen: the
// thread opens them, the test taps, types and reads their controls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "platform/window.h"

namespace platform::emulated {
class ThreadQueue;
}

namespace kiv::test {

// The texts of a list view's rows, the first columns of each.
std::vector<std::vector<std::u16string>> ListViewRows(platform::Hwnd list, int columns);

class DialogDriver {
 public:
  // Runs open on a thread of its own and waits until that thread waits for
  // input (a dialog is up) or open has returned.
  explicit DialogDriver(std::function<int64_t()> open);
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;
  // Closes what is still open and waits for the thread.
  ~DialogDriver();

  // The topmost visible window of the thread; None once all are closed.
  platform::Hwnd Window() const;
  // Controls of the top window of a class (any class when empty), in the
  // order they were made.
  std::vector<platform::Hwnd> Controls(std::u16string_view className = {}) const;
  // The first control of the top window that shows this text.
  platform::Hwnd ControlWithText(std::u16string_view text) const;

  // A finger on the middle of a control (of a drop-down list's field), or
  // at an offset from its top-left corner, a tap at a screen point, keys
  // and typing; each waits until the thread has handled it.
  void Tap(platform::Hwnd control, uint32_t keyFlags = 0);
  void TapInside(platform::Hwnd control, platform::Point offset, uint32_t keyFlags = 0,
                 platform::emulated::TapKind kind = platform::emulated::TapKind::Single);
  void TapAt(platform::Point screen, uint32_t keyFlags = 0,
             platform::emulated::TapKind kind = platform::emulated::TapKind::Single);
  void Key(uint32_t virtualKey);
  void Type(std::u16string_view text);
  // Posts WM_CLOSE to the top window.
  void Close();

  platform::emulated::ControlSnapshot State(platform::Hwnd hwnd) const;
  bool Finished() const { return m_finished; }
  // Waits for open to return; its result.
  int64_t Result();
  // Waits until the thread waits for input again or has finished.
  void Settle() const;

 private:
  std::shared_ptr<platform::emulated::ThreadQueue> m_queue;
  int64_t m_thread = 0;
  std::atomic<bool> m_finished = false;
  std::future<int64_t> m_result;
  std::thread m_worker;
};

}  // namespace kiv::test
