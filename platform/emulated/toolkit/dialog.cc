// Dialogs, enabling, moving, focus, the foreground window and painting
// requests on the emulated device.
#include "platform/dialog.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "platform/gdi.h"
#include "platform/resource.h"

namespace platform {

namespace {

// Runs dialogs and changes the state of windows, which is kept in window rows, a few state values
// and a stored foreground entry. A modal dialog is created hidden, initialised, shown, and served
// by its own message loop until EndDialog() marks it ended; then it is destroyed. A modeless one
// is handed back to the caller after initialisation. Focus goes only to local windows, while the
// foreground window may belong to another process. Invalidating marks a window and wakes its
// thread, and UpdateWindow() has it painted at once.
constexpr std::u16string_view kDialogClass = u"Dialog";
constexpr std::string_view kMetaForeground = "state.window.foreground";

// The control that had the focus in each window of this process that lost
// the activation: it gets it back when its window is active again.
struct LostFocus {
  std::mutex mutex;
  std::map<Hwnd, Hwnd> of;  // top-level window -> its control
};

LostFocus& TheLostFocus() {
  static LostFocus* lost = new LostFocus;  // never destroyed, as the toolkit's state
  return *lost;
}

// The average character of "MS Shell Dlg" 8 at 96 dots per inch.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

Hwnd TopLevelOf(Hwnd hwnd);
bool IsLocal(Hwnd hwnd);

// The keyboard focus goes with the activation, as on the device: the
// control that had it hears WM_KILLFOCUS (a drop-down closes its list) and
// the window made active takes it, or the control it had when it was left.
void MoveFocusTo(Hwnd top) {
  Hwnd focus = GetFocus();
  if (focus != Hwnd::None && TopLevelOf(focus) == top) {
    return;
  }
  Hwnd wanted = Hwnd::None;
  {
    LostFocus& lost = TheLostFocus();
    std::lock_guard lock(lost.mutex);
    if (focus != Hwnd::None) {
      lost.of[TopLevelOf(focus)] = focus;
    }
    if (auto it = lost.of.find(top); it != lost.of.end()) {
      wanted = it->second;
      lost.of.erase(it);
    }
  }
  bool restores = wanted != Hwnd::None && IsWindow(wanted) && TopLevelOf(wanted) == top;
  if (focus == Hwnd::None && !restores) {
    return;
  }
  if (!restores) {
    wanted = IsLocal(top) && IsWindowVisible(top) && IsWindowEnabled(top) ? top : Hwnd::None;
  }
  SetFocus(wanted);
}

Hwnd MakeDialog(const DialogTemplate& dialog, Hwnd owner, WindowProc proc) {
  // No owner is allowed, but a handle to a window that is gone makes creation fail.
  if (owner != Hwnd::None && !IsWindow(owner)) {
    return Hwnd::None;
  }
  // Hidden until initialised; a dialog has no parent, its owner is only
  // disabled while it runs.
  Hwnd hwnd = CreateWindow(WindowParams{std::u16string(kDialogClass), dialog.caption,
                                        dialog.style & ~WS_VISIBLE, Hwnd::None,
                                        DialogUnitsToPixels(dialog), std::move(proc)});
  if (hwnd != Hwnd::None) {
    // Comes before WM_INITDIALOG, during which the procedure may already call EndDialog().
    emulated::BeginDialog(hwnd);
    if (owner != Hwnd::None) {
      emulated::SetWindowRowOwner(hwnd, owner);
    }
  }
  return hwnd;
}

// Climbs through parents only. A dialog is created without a parent, so it is its own top level
// even when it has an owner.
Hwnd TopLevelOf(Hwnd hwnd) {
  for (Hwnd parent = GetParent(hwnd); parent != Hwnd::None; parent = GetParent(hwnd)) {
    hwnd = parent;
  }
  return hwnd;
}

bool IsLocal(Hwnd hwnd) {
  return emulated::FindLocalWindow(hwnd).has_value();
}

// After the foreground window has gone, the topmost visible window of the
// device is activated, as the window manager does.
void ActivateNext() {
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    if (IsWindowVisible(hwnd)) {
      SetForegroundWindow(hwnd);
      return;
    }
  }
}

void Activate(Hwnd hwnd, uint32_t state, Hwnd other) {
  if (IsLocal(hwnd)) {
    SendMessage(hwnd, WM_ACTIVATE, state, static_cast<LParam>(other));
  } else {
    PostMessage(hwnd, WM_ACTIVATE, state, static_cast<LParam>(other));
  }
}

// Raises the windows the owner owns above it, each followed by its own;
// the topmost visible one, None when none is visible.
Hwnd RaiseOwned(Hwnd owner) {
  Hwnd front = Hwnd::None;
  // Each raise goes above the one before, so the last visible window ends up in front. If the
  // owner has A and B in that order, and A owns C, they are raised as A, C, B; the result is B, or
  // C when B is hidden.
  for (Hwnd owned : emulated::OwnedWindowRows(owner)) {
    if (!IsWindow(owned)) {
      continue;
    }
    BringWindowToTop(owned);
    if (IsWindowVisible(owned)) {
      front = owned;
    }
    if (Hwnd above = RaiseOwned(owned); above != Hwnd::None) {
      front = above;
    }
  }
  return front;
}

int64_t RunModalLoop(Hwnd dialog) {
  int64_t result = 0;
  // The flag is tested before waiting for a message, so a dialog ended while one was dispatched
  // leaves without needing another.
  while (!emulated::DialogEnded(dialog, result)) {
    Msg msg;
    if (!GetMessage(msg)) {
      // The quit message has been taken from the queue here, so it is posted again for the loop
      // outside, which must end too. The dialog then gives 0.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return 0;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return result;
}

}  // namespace

std::optional<DialogTemplate> FindDialogTemplate(const ResourceModule& module, int id) {
  auto it = module.dialogs.find(id);
  return it == module.dialogs.end() ? std::nullopt : std::optional(it->second);
}

Rect DialogUnitsToPixels(const DialogTemplate& dialog) {
  // Multiplies before dividing to lose less to rounding: 7 units across are 7 * 6 / 4 = 10 pixels
  // before scaling, and 7 down are 7 * 13 / 8 = 11.
  auto x = [](int units) { return emulated::ScaleForDpi(units * kBaseUnitX / 4); };
  auto y = [](int units) { return emulated::ScaleForDpi(units * kBaseUnitY / 8); };
  // The far edges are converted from the sum, so neighbours that touch in units also touch in
  // pixels. With x = 7 and cx = 7 the right edge is 14 * 6 / 4 = 21, where adding two converted
  // values would give 20.
  return Rect{x(dialog.x), y(dialog.y), x(dialog.x + dialog.cx), y(dialog.y + dialog.cy)};
}

int64_t DialogBoxIndirectParam(const DialogTemplate& dialog, Hwnd owner, WindowProc proc,
                               LParam initParam) {
  Hwnd hwnd = MakeDialog(dialog, owner, std::move(proc));
  if (hwnd == Hwnd::None) {
    return -1;
  }
  // EnableWindow() returns whether the window was disabled before. An owner already disabled, for
  // example by an outer dialog, must stay so when this one closes.
  bool ownerWasDisabled = owner != Hwnd::None && EnableWindow(owner, Enabled::No);
  SendMessage(hwnd, WM_INITDIALOG, 0, initParam);
  int64_t result = 0;
  // A dialog ended during WM_INITDIALOG is never shown, and its result is used directly.
  if (!emulated::DialogEnded(hwnd, result)) {
    ShowWindow(hwnd, true);
    if (GetForegroundWindow() != hwnd) {
      SetForegroundWindow(hwnd);
    }
    InvalidateRect(hwnd, Erase::Yes);
    result = RunModalLoop(hwnd);
  }
  // Done before another window is activated below, since SetFocus() refuses a window that is still
  // disabled.
  if (owner != Hwnd::None && !ownerWasDisabled) {
    EnableWindow(owner, Enabled::Yes);
  }
  // Must be read before the window is destroyed; afterwards GetForegroundWindow() no longer
  // returns its handle.
  bool wasForeground = GetForegroundWindow() == hwnd;
  DestroyWindow(hwnd);
  if (wasForeground) {
    ActivateNext();
  }
  return result;
}

Hwnd CreateDialogIndirectParam(const DialogTemplate& dialog, Hwnd owner, WindowProc proc,
                               LParam initParam) {
  Hwnd hwnd = MakeDialog(dialog, owner, std::move(proc));
  if (hwnd == Hwnd::None) {
    return hwnd;
  }
  SendMessage(hwnd, WM_INITDIALOG, 0, initParam);
  // The procedure may have destroyed the window during WM_INITDIALOG. MakeDialog() took WS_VISIBLE
  // out of the style, so the template is asked whether to show it.
  if (IsWindow(hwnd) && (dialog.style & WS_VISIBLE) != 0) {
    ShowWindow(hwnd, true);
    InvalidateRect(hwnd, Erase::Yes);
  }
  return IsWindow(hwnd) ? hwnd : Hwnd::None;
}

// Only marks the dialog. DialogBoxIndirectParam() destroys a modal one after its loop; a modeless
// one stays until its creator destroys it.
bool EndDialog(Hwnd dialog, int64_t result) {
  if (!emulated::MarkDialogEnded(dialog, result)) {
    return false;
  }
  // Wakes the modal loop, which looks at the flag after each message.
  PostMessage(dialog, WM_NULL, 0, 0);
  return true;
}

// Returns whether the window was disabled before the call, not whether the call worked; false also
// stands for a missing window.
bool EnableWindow(Hwnd hwnd, Enabled enabled) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  if (!row) {
    return false;
  }
  bool wasDisabled = (row->style & WS_DISABLED) != 0;
  uint32_t style = enabled == Enabled::Yes ? row->style & ~WS_DISABLED : row->style | WS_DISABLED;
  if (style != row->style) {
    emulated::SetWindowRowStyle(hwnd, style);
    emulated::MarkDirty(hwnd);
    // A disabled window can't hold the focus. SetFocus() would refuse it too, so both keep the
    // same rule.
    if (enabled == Enabled::No && GetFocus() == hwnd) {
      SetFocus(Hwnd::None);
    }
  }
  return wasDisabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  return row && (row->style & WS_DISABLED) == 0;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, Repaint repaint) {
  if (!IsWindow(hwnd) || hwnd == GetDesktopWindow()) {
    return false;
  }
  // The row holds edges, not a size, and a child's are relative to its parent, which is why
  // GetScreenRect() adds up the parents.
  bool moved = emulated::SetWindowRowRect(hwnd, Rect{x, y, x + width, y + height});
  emulated::MarkDirty(hwnd);
  if (moved && repaint == Repaint::Yes) {
    InvalidateRect(hwnd, Erase::Yes);
  }
  return moved;
}

Rect GetClientRect(Hwnd hwnd) {
  Rect rect = GetWindowRect(hwnd);
  // The whole window counts as client area; nothing is taken off for a frame or caption.
  return Rect{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

Rect GetScreenRect(Hwnd hwnd) {
  Rect rect = GetWindowRect(hwnd);
  for (Hwnd parent = GetParent(hwnd); parent != Hwnd::None; parent = GetParent(parent)) {
    Rect outer = GetWindowRect(parent);
    // A child at 10,20 in a top-level window at 100,50 comes out at 110,70. Only the origin of
    // each parent is added, so the size is unchanged.
    rect = Rect{rect.left + outer.left, rect.top + outer.top, rect.right + outer.left,
                rect.bottom + outer.top};
  }
  return rect;
}

Point ScreenToClient(Hwnd hwnd, Point point) {
  Rect rect = GetScreenRect(hwnd);
  return Point{point.x - rect.left, point.y - rect.top};
}

Hwnd SetFocus(Hwnd hwnd) {
  // None is accepted and clears the focus. A refused window gets None back, and the focus stays
  // where it was.
  if (hwnd != Hwnd::None && (!IsLocal(hwnd) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))) {
    return Hwnd::None;
  }
  Hwnd previous = emulated::FocusState();
  if (previous == hwnd) {
    return previous;
  }
  // Stored before the messages go out, so a procedure that calls GetFocus() while handling them
  // sees the new window.
  emulated::SetFocusState(hwnd);
  if (previous != Hwnd::None && IsWindow(previous)) {
    SendMessage(previous, WM_KILLFOCUS, static_cast<WParam>(hwnd), 0);
  }
  if (hwnd != Hwnd::None) {
    SendMessage(hwnd, WM_SETFOCUS, static_cast<WParam>(previous), 0);
  }
  return previous;
}

Hwnd GetFocus() {
  Hwnd focus = emulated::FocusState();
  return IsWindow(focus) ? focus : Hwnd::None;
}

bool SetForegroundWindow(Hwnd hwnd) {
  if (!IsWindow(hwnd) || hwnd == GetDesktopWindow()) {
    return false;
  }
  Hwnd top = TopLevelOf(hwnd);
  Hwnd previous = GetForegroundWindow();
  BringWindowToTop(top);
  if (previous == top) {
    return true;
  }
  emulated::WriteMeta(kMetaForeground, std::to_string(static_cast<uint32_t>(top)));
  MoveFocusTo(top);
  // A window of another process hears of it through its queue: a send
  // would wait on a peer that did not ask for anything.
  if (previous != Hwnd::None) {
    Activate(previous, WA_INACTIVE, top);
  }
  Activate(top, WA_ACTIVE, previous);
  return true;
}

Hwnd GetWindowOwner(Hwnd hwnd) {
  Hwnd owner = emulated::ReadWindowRowOwner(hwnd);
  return IsWindow(owner) ? owner : Hwnd::None;
}

bool SetForegroundWithOwned(Hwnd hwnd) {
  if (!IsWindow(hwnd) || hwnd == GetDesktopWindow()) {
    return false;
  }
  Hwnd top = TopLevelOf(hwnd);
  BringWindowToTop(top);
  Hwnd front = RaiseOwned(top);
  // A visible owned window, such as an open dialog, is preferred to its owner.
  front = front == Hwnd::None ? top : front;
  if (GetForegroundWindow() == front) {
    // SetForegroundWindow() would return without a message here, so the activation is sent
    // directly, with the window itself as the other one.
    Activate(front, WA_ACTIVE, front);
    return true;
  }
  return SetForegroundWindow(front);
}

Hwnd GetForegroundWindow() {
  std::optional<std::string> value = emulated::ReadMeta(kMetaForeground);
  // std::stoul throws on empty text, so an empty entry is treated like a missing one.
  if (!value || value->empty()) {
    return Hwnd::None;
  }
  Hwnd hwnd = static_cast<Hwnd>(std::stoul(*value));
  // The entry can outlive its window, so the handle is checked on each read.
  return IsWindow(hwnd) ? hwnd : Hwnd::None;
}

bool InvalidateRect(Hwnd hwnd, Erase erase) {
  std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd);
  // Works only for windows of this process. The whole window is marked, as no smaller area can be
  // given.
  if (!local) {
    return false;
  }
  emulated::MarkInvalid(hwnd, erase);
  emulated::MarkDirty(hwnd);
  // A waiting loop wakes to paint.
  if (std::shared_ptr<emulated::ThreadQueue> queue = emulated::FindQueue(local->thread)) {
    queue->Wake();
  }
  return true;
}

bool UpdateWindow(Hwnd hwnd) {
  if (!IsLocal(hwnd)) {
    return false;
  }
  std::optional<Erase> pending = emulated::TakeInvalid(hwnd);
  if (!pending || emulated::FindControl(hwnd)) {
    return true;  // controls are drawn from their state
  }
  // Taking the mark cleared it, so it is put back for the procedure to find during WM_PAINT. If it
  // is still set afterwards, the procedure didn't paint.
  emulated::MarkInvalid(hwnd, *pending);
  SendMessage(hwnd, WM_PAINT, 0, 0);
  if (emulated::TakeInvalid(hwnd)) {
    // Not painted by its procedure: the background alone.
    PaintStruct paint = BeginPaint(hwnd);
    EndPaint(hwnd, paint);
  }
  return true;
}

Point GetMessagePos() {
  return emulated::MessagePosState();
}

}  // namespace platform
