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

#include "platform/gdi.h"
#include "platform/window.h"

namespace kiv::test {

enum class TapKind { Single, Double };

// A row of a list, a tree or a drop-down, as the control shows it.
struct ItemState {
  std::vector<std::u16string> texts;  // a list row: its subitems
  bool selected = false;
  int image = -1;  // tree items
  int depth = 0;
  bool expanded = false;
  bool hasChildren = false;
};

// What a control shows, as a test reads it.
struct ControlState {
  std::u16string className;
  std::u16string text;  // as shown (a password field shows stars)
  uint32_t style = 0;
  bool enabled = false;
  bool focused = false;
  bool dropped = false;  // a drop-down whose list is open
  platform::ColorRef textColour = 0x000000;
  platform::ColorRef background = 0xFFFFFF;
  int check = 0;
  int selected = -1;
  int selectionMark = -1;
  int editing = -1;  // the row whose label is being edited
  std::vector<std::pair<std::u16string, int>> columns;
  std::vector<ItemState> items;
};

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
                 TapKind kind = TapKind::Single);
  void TapAt(platform::Point screen, uint32_t keyFlags = 0, TapKind kind = TapKind::Single);
  void Key(uint32_t virtualKey);
  void Type(std::u16string_view text);
  // Posts WM_CLOSE to the top window.
  void Close();

  ControlState State(platform::Hwnd hwnd) const;
  bool Finished() const { return m_finished; }
  // Waits for open to return; its result.
  int64_t Result();
  // Waits until the thread waits for input again or has finished.
  void Settle() const;

 private:
  std::function<bool()> m_idle;  // the thread waits for input
  int64_t m_thread = 0;
  std::atomic<bool> m_finished = false;
  std::future<int64_t> m_result;
  std::thread m_worker;
};

}  // namespace kiv::test
