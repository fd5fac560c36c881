/*
 * Runs a function that opens dialogs on a worker thread while the test thread finds the windows,
 * injects input and reads their controls. The worker first hands over its message queue, which
 * tells when it is idle, and its thread id, which picks out its windows. Taps, keys, text and
 * close requests end in Settle, which polls until the worker is idle or the function has returned,
 * so that a test reads the state the input led to.
 */
#include "tests/support/dialog_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "tests/support/device_controls.h"

namespace kiv::test {

namespace {

using platform::Hwnd;
using platform::emulated::ReadWindowRow;

// A guard against a hang, not a measure of speed.
constexpr auto kSettleLimit = std::chrono::seconds(20);

}  // namespace

DialogDriver::DialogDriver(std::function<int64_t()> open) {
  // The queue and the thread id are those of the calling thread, so the worker has to fetch them
  // itself. The task holds this promise by reference, which works because the constructor blocks
  // on ready.get() until the value is set.
  std::promise<std::pair<std::shared_ptr<platform::emulated::ThreadQueue>, int64_t>> started;
  auto ready = started.get_future();
  std::packaged_task<int64_t()> task([this, open = std::move(open), &started]() mutable {
    started.set_value(
        {platform::emulated::CurrentQueue(), platform::emulated::CurrentHostThread()});
    int64_t result = open();
    m_finished = true;
    return result;
  });
  m_result = task.get_future();
  m_worker = std::thread(std::move(task));
  auto [queue, thread] = ready.get();
  // Shared ownership of the queue keeps this check valid after the worker has ended.
  m_idle = [queue = std::move(queue)] { return queue->IsIdle(); };
  m_thread = thread;
  Settle();
}

DialogDriver::~DialogDriver() {
  // A round asks only the current top window to close, so three stacked dialogs take three rounds.
  // After 20 rounds the join below simply waits for open to return.
  for (int attempt = 0; attempt < 20 && !m_finished; ++attempt) {
    Close();
  }
  if (m_worker.joinable()) {
    m_worker.join();
  }
  // The test process goes on, no longer a program that keeps the device busy.
  platform::emulated::LeaveDeviceActivity();
}

void DialogDriver::Settle() const {
  auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
  // A worker that has returned waits for no more input, so m_finished also ends the wait. A
  // timeout records a test failure without throwing, and the caller carries on.
  while (!m_finished && !m_idle()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the dialog thread did not settle";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Hwnd DialogDriver::Window() const {
  for (Hwnd hwnd : platform::EnumTopLevelWindows()) {
    std::optional<platform::emulated::WindowRow> row = ReadWindowRow(hwnd);
    // Windows of other threads are passed over, as are hidden ones and those without a row.
    if (row && row->visible && row->thread == m_thread) {
      return hwnd;
    }
  }
  return Hwnd::None;
}

std::vector<Hwnd> DialogDriver::Controls(std::u16string_view className) const {
  std::vector<Hwnd> controls;
  for (Hwnd child : platform::emulated::ChildWindows(Window())) {
    if (className.empty() || platform::GetClassName(child) == className) {
      controls.push_back(child);
    }
  }
  return controls;
}

Hwnd DialogDriver::ControlWithText(std::u16string_view text) const {
  for (Hwnd child : Controls()) {
    if (platform::GetWindowText(child, 1000) == text) {
      return child;
    }
  }
  return Hwnd::None;
}

void DialogDriver::Tap(Hwnd control, uint32_t keyFlags) {
  platform::Rect rect = platform::GetScreenRect(control);
  // A drop-down list is tapped on its field, the part a finger sees.
  if (platform::GetClassName(control) == platform::kComboBoxClass) {
    // The middle is taken after this cut. If 20 scales to 20, a control from top 50 to bottom 170
    // counts as 50 to 70 and is tapped at y 60, not 110. A control shorter than that keeps its own
    // bottom.
    rect.bottom = std::min(rect.bottom, rect.top + platform::emulated::ScaleForDpi(20));
  }
  TapAt(platform::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, keyFlags);
}

void DialogDriver::TapInside(Hwnd control, platform::Point offset, uint32_t keyFlags,
                             TapKind kind) {
  platform::Rect rect = platform::GetScreenRect(control);
  TapAt(platform::Point{rect.left + offset.x, rect.top + offset.y}, keyFlags, kind);
}

void DialogDriver::TapAt(platform::Point screen, uint32_t keyFlags, TapKind kind) {
  platform::emulated::InjectTap(screen, keyFlags,
                                kind == TapKind::Double ? platform::emulated::TapKind::Double
                                                        : platform::emulated::TapKind::Single);
  Settle();
}

void DialogDriver::Key(uint32_t virtualKey) {
  platform::emulated::InjectKey(virtualKey);
  Settle();
}

void DialogDriver::Type(std::u16string_view text) {
  platform::emulated::InjectText(text);
  Settle();
}

void DialogDriver::Close() {
  Hwnd window = Window();
  if (window != Hwnd::None) {
    platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
  }
  Settle();
}

platform::emulated::ControlSnapshot ControlSnapshotOf(Hwnd hwnd) {
  platform::emulated::ControlSnapshot snapshot;
  // The lambda fills a local by reference, so this relies on RunOnOwner returning only once the
  // lambda is done. When no snapshot is found, the default one is returned.
  platform::emulated::RunOnOwner(hwnd, [&] {
    if (auto found = platform::emulated::SnapshotWindow(hwnd)) {
      snapshot = *found;
    }
  });
  return snapshot;
}

ControlState DialogDriver::State(Hwnd hwnd) const {
  platform::emulated::ControlSnapshot snapshot = ControlSnapshotOf(hwnd);
  ControlState state{.className = snapshot.className,
                     .text = snapshot.text,
                     .style = snapshot.style,
                     .enabled = snapshot.enabled,
                     .focused = snapshot.focused,
                     .dropped = snapshot.dropped,
                     .textColour = snapshot.textColour,
                     .background = snapshot.background,
                     .check = snapshot.check,
                     .selected = snapshot.selected,
                     .selectionMark = snapshot.selectionMark,
                     .editing = snapshot.editing,
                     .columns = snapshot.columns,
                     .items = {}};
  for (const platform::emulated::ControlItemState& item : snapshot.items) {
    // These values are matched by position, so they must follow the field order of ItemState;
    // image and depth are both int and would swap unnoticed.
    state.items.push_back(ItemState{item.texts, item.selected, item.image, item.depth,
                                    item.expanded, item.hasChildren});
  }
  return state;
}

int64_t DialogDriver::Result() {
  // The future gives its value once, so a second call throws. An exception from open comes out
  // here too. A dialog still waiting for input blocks this call, so close it first.
  int64_t result = m_result.get();
  if (m_worker.joinable()) {
    m_worker.join();
  }
  return result;
}

std::vector<std::vector<std::u16string>> ListViewRows(Hwnd list, int columns) {
  std::vector<std::vector<std::u16string>> rows;
  for (int row = 0; row < platform::ListViewGetItemCount(list); ++row) {
    std::vector<std::u16string> texts;
    for (int column = 0; column < columns; ++column) {
      texts.push_back(platform::ListViewGetItemText(list, row, column));
    }
    rows.push_back(std::move(texts));
  }
  return rows;
}

}  // namespace kiv::test
