// The window functions of platform/window.h on the emulated device.
#include <algorithm>
#include <set>

#include "platform/dialog.h"
#include "platform/emulated/ipc/ipc_channel.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/toolkit/controls_internal.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "platform/window.h"

namespace platform {

using emulated::kDesktopWindow;

Hwnd CreateWindow(WindowParams params) {
  if (params.parent != Hwnd::None && !IsWindow(params.parent)) {
    return Hwnd::None;
  }
  emulated::InstallToolkitHooks();
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::CurrentQueue();
  // Other processes may send as soon as the row is visible.
  emulated::EnsureListener();
  std::shared_ptr<emulated::Control> control;
  if (!params.proc) {
    control = emulated::MakeControl(params.className, params.style);
    if (control) {
      params.proc = [control](Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
        return control->Handle(hwnd, message, wParam, lParam);
      };
    } else if (emulated::IsControlClass(params.className)) {
      return Hwnd::None;  // a class that is not registered yet
    }
  }
  auto proc = std::make_shared<const WindowProc>(std::move(params.proc));
  Hwnd registered = Hwnd::None;
  Hwnd hwnd = emulated::InsertWindowRow(params, [&](Hwnd made) {
    registered = made;
    emulated::RegisterLocalWindow(made, emulated::LocalWindow{queue->thread(), proc});
  });
  if (hwnd == Hwnd::None && registered != Hwnd::None) {
    emulated::ForgetLocalWindow(registered);
  }
  if (hwnd != Hwnd::None && control) {
    emulated::RegisterControl(hwnd, control);
    control->InitText(hwnd, params.title);
  }
  if (hwnd != Hwnd::None && (params.style & WS_VISIBLE) != 0) {
    emulated::SetWindowRowVisible(hwnd, true);
  }
  return hwnd;
}

// Works just on the thread that owns the window and takes all its descendants along.
bool DestroyWindow(Hwnd hwnd) {
  // A procedure that destroys its window again while handling WM_DESTROY.
  thread_local std::set<Hwnd> destroying;
  std::optional<emulated::LocalWindow> window = emulated::FindLocalWindow(hwnd);
  if (!window || window->thread != emulated::CurrentHostThread() || destroying.contains(hwnd)) {
    return false;
  }
  std::vector<Hwnd> windows = emulated::WindowSubtree(hwnd);
  // The whole subtree is marked, so a handler that destroys one of its children during WM_DESTROY
  // gets false instead of a second teardown.
  destroying.insert(windows.begin(), windows.end());
  // Every window is told before any is taken apart, parents ahead of children, so a handler can
  // still look up its children.
  for (Hwnd each : windows) {
    emulated::CallLocalWindow(each, WM_DESTROY, 0, 0);
  }
  for (Hwnd each : windows) {
    // The owning thread is known only from the local entry, so the queue must be cleaned before
    // that entry is forgotten below.
    if (std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(each)) {
      if (std::shared_ptr<emulated::ThreadQueue> owner = emulated::FindQueue(local->thread)) {
        owner->ForgetWindow(each);
      }
    }
    emulated::ForgetLocalWindow(each);
    emulated::ForgetWindowState(each);
  }
  emulated::DeleteWindowRows(windows);
  for (Hwnd each : windows) {
    destroying.erase(each);
  }
  return true;
}

// ReadWindowRow also checks that the owner still runs, so the handle of an ended process gives
// false.
bool IsWindow(Hwnd hwnd) {
  return emulated::ReadWindowRow(hwnd).has_value();
}

bool SetWindowText(Hwnd hwnd, std::u16string_view title) {
  if (emulated::FindControl(hwnd)) {
    // The control keeps its own text (an edit field tells its parent).
    std::u16string text(title);
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str())) != 0;
  }
  return IsWindow(hwnd) && emulated::SetWindowRowTitle(hwnd, title);
}

// Cuts to maxChars UTF-16 units, so "Hello" with 3 gives "Hel". The title in the row is used for
// plain windows and when a control yields no text.
std::u16string GetWindowText(Hwnd hwnd, size_t maxChars) {
  if (emulated::FindControl(hwnd)) {
    if (std::optional<std::u16string> text = emulated::ControlText(hwnd)) {
      return text->substr(0, maxChars);
    }
  }
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  return row ? row->title.substr(0, maxChars) : std::u16string();
}

std::u16string GetClassName(Hwnd hwnd) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  return row ? row->className : std::u16string();
}

bool ShowWindow(Hwnd hwnd, bool visible) {
  // Read before the update, because the return value is the former visibility and not success.
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  if (!row) {
    return false;
  }
  emulated::SetWindowRowVisible(hwnd, visible);
  emulated::MarkDirty(hwnd);
  if (!visible) {
    emulated::DropFocus(hwnd);
    if (std::shared_ptr<emulated::Control> control = emulated::FindControl(hwnd)) {
      emulated::RunOnOwner(hwnd, [&] { control->ClosePopup(hwnd); });
    }
  }
  return row->visible;
}

// A window counts as visible only if each ancestor below the desktop is visible too: a shown
// button in a hidden dialog gives false. An ancestor whose row has gone also gives false.
bool IsWindowVisible(Hwnd hwnd) {
  for (;;) {
    std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
    if (!row || !row->visible) {
      return false;
    }
    if (hwnd == kDesktopWindow || row->parent == kDesktopWindow) {
      return true;
    }
    hwnd = row->parent;
  }
}

Rect GetWindowRect(Hwnd hwnd) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  return row ? row->rect : Rect{};
}

bool BringWindowToTop(Hwnd hwnd) {
  return IsWindow(hwnd) && emulated::RaiseWindowRow(hwnd);
}

Hwnd GetDesktopWindow() {
  return kDesktopWindow;
}

std::vector<Hwnd> EnumTopLevelWindows() {
  return emulated::ChildWindows(kDesktopWindow);
}

// Children come highest first, so this is the topmost child, which is the one made first as long
// as none has been raised.
Hwnd GetFirstChild(Hwnd hwnd) {
  if (!IsWindow(hwnd)) {
    return Hwnd::None;
  }
  std::vector<Hwnd> children = emulated::ChildWindows(hwnd);
  return children.empty() ? Hwnd::None : children.front();
}

// The next sibling is the one directly below in z-order. The window may vanish between the two
// reads, hence the check that it was found.
Hwnd GetNextSibling(Hwnd hwnd) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  if (!row || hwnd == kDesktopWindow) {
    return Hwnd::None;
  }
  std::vector<Hwnd> siblings = emulated::ChildWindows(row->parent);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  return it == siblings.end() || it + 1 == siblings.end() ? Hwnd::None : *(it + 1);
}

// Top-level windows report None, not the desktop that their row names as parent.
Hwnd GetParent(Hwnd hwnd) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  return !row || row->parent == kDesktopWindow ? Hwnd::None : row->parent;
}

// An empty class or title matches anything, and the topmost match wins. Titles are compared with
// the row, not with text a control keeps itself.
Hwnd FindWindow(std::u16string_view className, std::u16string_view title) {
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
    if (row && (className.empty() || row->className == className) &&
        (title.empty() || row->title == title)) {
      return hwnd;
    }
  }
  return Hwnd::None;
}

}  // namespace platform
