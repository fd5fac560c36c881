#include "platform/emulated/toolkit/toolkit.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/ipc/window_hooks.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/toolkit/gdi_state.h"
#include "platform/emulated/toolkit/ui_store.h"

namespace platform::emulated {

namespace {

struct DialogState {
  bool ended = false;
  int64_t result = 0;
};

// The mutex guards every other field. A window can have an entry in some maps and not in others,
// so a failed lookup in one says nothing about the rest.
struct ToolkitState {
  std::mutex mutex;
  std::map<Hwnd, std::shared_ptr<Control>> controls;
  std::map<Hwnd, DialogState> dialogs;
  std::map<Hwnd, Erase> invalid;
  std::map<Hwnd, std::vector<DisplayItem>> displayLists;
  std::set<Hwnd> dirty;
  Hwnd focus = Hwnd::None;
  Point messagePos;
};

// Never destroyed: windows may still be looked at while the process exits.
ToolkitState& State() {
  static ToolkitState* state = new ToolkitState;
  return *state;
}

// False both for a window of another thread and for one that FindLocalWindow does not know.
bool OwnedByThisThread(Hwnd hwnd) {
  std::optional<LocalWindow> local = FindLocalWindow(hwnd);
  return local && local->thread == CurrentHostThread();
}

ColorRef ColourOr(std::optional<ColorRef> colour, ColorRef fallback) {
  return colour ? *colour : fallback;
}

}  // namespace

void RegisterControl(Hwnd hwnd, std::shared_ptr<Control> control) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  // A control registered earlier for the same handle is replaced.
  state.controls[hwnd] = std::move(control);
  state.dirty.insert(hwnd);
}

// The shared pointer keeps the control alive for the caller even if ForgetWindowState drops it
// from the map meanwhile.
std::shared_ptr<Control> FindControl(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.controls.find(hwnd);
  return it == state.controls.end() ? nullptr : it->second;
}

void ForgetWindowState(Hwnd hwnd) {
  ToolkitState& state = State();
  {
    std::lock_guard lock(state.mutex);
    state.controls.erase(hwnd);
    state.dialogs.erase(hwnd);
    state.invalid.erase(hwnd);
    state.displayLists.erase(hwnd);
    state.dirty.erase(hwnd);
    if (state.focus == hwnd) {
      state.focus = Hwnd::None;
    }
  }
  // Runs after the lock is released, so other threads need not wait for the store.
  EraseStoredWindow(hwnd);
}

void MarkDirty(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  state.dirty.insert(hwnd);
}

bool RunOnOwner(Hwnd hwnd, const std::function<void()>& work) {
  std::optional<LocalWindow> local = FindLocalWindow(hwnd);
  if (!local) {
    return false;
  }
  if (local->thread == CurrentHostThread()) {
    work();
    return true;
  }
  // Only the address of work travels, so this relies on SendMessage waiting until the owner has
  // run it. The answer 1 means it ran; any other answer is reported as false.
  auto* pointer = &work;
  return SendMessage(hwnd, kRunOnOwnerMessage, 0, reinterpret_cast<LParam>(pointer)) == 1;
}

LResult NotifyParentCommand(Hwnd control, uint16_t code) {
  Hwnd parent = GetParent(control);
  if (parent == Hwnd::None) {
    return 0;
  }
  // The low word, where a control's number would go, is 0: the parent has to tell its controls
  // apart by the handle in lParam.
  return SendMessage(parent, WM_COMMAND, MakeWParam(0, code), static_cast<LParam>(control));
}

LResult NotifyParent(Hwnd control, NmHdr& header) {
  Hwnd parent = GetParent(control);
  // The sender is filled in here, so callers set just the code and their own fields.
  header.hwndFrom = control;
  header.idFrom = 0;
  if (parent == Hwnd::None) {
    return 0;
  }
  return SendMessage(parent, WM_NOTIFY, 0, reinterpret_cast<LParam>(&header));
}

void MarkInvalid(Hwnd hwnd, Erase erase) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  // Requests for one window merge, and erasing wins: No then Yes gives Yes, and Yes then No stays
  // Yes.
  auto [it, added] = state.invalid.emplace(hwnd, erase);
  if (!added && erase == Erase::Yes) {
    it->second = Erase::Yes;
  }
}

// Looks up and removes under one lock, so a waiting paint is handed to one caller. An empty answer
// means nothing waited, which differs from Erase::No.
std::optional<Erase> TakeInvalid(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.invalid.find(hwnd);
  if (it == state.invalid.end()) {
    return std::nullopt;
  }
  Erase erase = it->second;
  state.invalid.erase(it);
  return erase;
}

void StoreDisplayList(Hwnd hwnd, std::vector<DisplayItem> items) {
  {
    ToolkitState& state = State();
    std::lock_guard lock(state.mutex);
    // Copied, not moved, because the store still needs the items below.
    state.displayLists[hwnd] = items;
  }
  WriteStoredDisplayList(hwnd, items);
}

std::vector<DisplayItem> LoadDisplayList(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.displayLists.find(hwnd);
  return it == state.displayLists.end() ? std::vector<DisplayItem>{} : it->second;
}

void BeforeIdle() {
  std::vector<Hwnd> toPaint;
  std::vector<Hwnd> toWrite;
  {
    ToolkitState& state = State();
    std::lock_guard lock(state.mutex);
    // Only handles are copied here; the entries stay until TakeInvalid or ForgetWindowState
    // removes them.
    for (const auto& [hwnd, erase] : state.invalid) {
      toPaint.push_back(hwnd);
    }
    toWrite.assign(state.dirty.begin(), state.dirty.end());
  }
  for (Hwnd hwnd : toPaint) {
    // A hidden window is passed over and keeps its entry for a later call.
    if (OwnedByThisThread(hwnd) && IsWindowVisible(hwnd)) {
      UpdateWindow(hwnd);
    }
  }
  std::vector<ControlSnapshot> snapshots;
  for (Hwnd hwnd : toWrite) {
    // Windows of other threads stay dirty, for the BeforeIdle of their own thread.
    if (!OwnedByThisThread(hwnd)) {
      continue;
    }
    {
      ToolkitState& state = State();
      std::lock_guard lock(state.mutex);
      // Cleared before the snapshot is taken: a change marked during it survives for the next
      // round, while clearing afterwards would lose it.
      state.dirty.erase(hwnd);
    }
    if (std::optional<ControlSnapshot> snapshot = SnapshotWindow(hwnd)) {
      snapshots.push_back(std::move(*snapshot));
    }
  }
  // One write, so that the screen changes at once and not control by control.
  WriteStoredControls(snapshots);
}

void InstallToolkitHooks() {
  static constexpr WindowHooks kHooks{IsToolkitMessage, HandleToolkitMessage, BeforeIdle};
  SetWindowHooks(kHooks);
}

void BeginDialog(Hwnd dialog) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  // Starts afresh, so a result left under the same handle does not end the new dialog at once.
  state.dialogs[dialog] = DialogState{};
}

bool DialogEnded(Hwnd dialog, int64_t& result) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.dialogs.find(dialog);
  if (it == state.dialogs.end()) {
    return true;  // gone: nothing to wait for
  }
  // Written even while the dialog is still running; it counts only when the return value is true.
  // For a dialog that is gone, result is left untouched.
  result = it->second.result;
  return it->second.ended;
}

bool MarkDialogEnded(Hwnd dialog, int64_t result) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.dialogs.find(dialog);
  // Without BeginDialog, or after ForgetWindowState, there is no dialog to end.
  if (it == state.dialogs.end()) {
    return false;
  }
  it->second.ended = true;
  it->second.result = result;
  return true;
}

Hwnd SetFocusState(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  Hwnd previous = state.focus;
  state.focus = hwnd;
  // Both the loser and the winner need a new snapshot, since each snapshot records whether its
  // window has the focus.
  if (previous != Hwnd::None) {
    state.dirty.insert(previous);
  }
  if (hwnd != Hwnd::None) {
    state.dirty.insert(hwnd);
  }
  return previous;
}

Hwnd FocusState() {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  return state.focus;
}

void DropFocus(Hwnd hwnd) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  // Focus that has already moved to another window is left alone.
  if (state.focus == hwnd) {
    state.focus = Hwnd::None;
  }
}

void SetMessagePos(Point point) {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  state.messagePos = point;
}

Point MessagePosState() {
  ToolkitState& state = State();
  std::lock_guard lock(state.mutex);
  return state.messagePos;
}

std::optional<ControlSnapshot> SnapshotWindow(Hwnd hwnd) {
  std::optional<WindowRow> row = ReadWindowRow(hwnd);
  if (!row) {
    return std::nullopt;
  }
  ControlSnapshot snapshot;
  snapshot.hwnd = hwnd;
  snapshot.className = row->className;
  snapshot.text = row->title;
  snapshot.style = row->style;
  snapshot.screenRect = GetScreenRect(hwnd);
  snapshot.visible = IsWindowVisible(hwnd);
  snapshot.enabled = (row->style & WS_DISABLED) == 0;
  // FocusState and FindControl take the mutex themselves, so the caller must not hold it.
  snapshot.focused = FocusState() == hwnd;
  std::shared_ptr<Control> control = FindControl(hwnd);
  // Describe reads the control's own state, which belongs to the owner thread. On other threads
  // the snapshot keeps just the general fields set above.
  if (control && OwnedByThisThread(hwnd)) {
    control->Describe(hwnd, snapshot);
    // What the parent's colour answer gives the control.
    Hwnd parent = GetParent(hwnd);
    if (parent != Hwnd::None) {
      Hdc dc = GetDC(hwnd);
      // The parent answers with a brush and may set colours in dc on the way, so dc is read after
      // the call. An answer of 0 leaves the snapshot's colours as they were.
      LResult brush = SendMessage(parent, control->ColourMessage(), static_cast<WParam>(dc),
                                  static_cast<LParam>(hwnd));
      if (brush != 0) {
        snapshot.textColour = GetTextColor(dc);
        // A brush that has no colour of its own gives way to the background colour set in dc.
        snapshot.background = ColourOr(BrushColour(static_cast<Hbrush>(brush)), GetBkColor(dc));
      }
      ReleaseDC(hwnd, dc);
    }
  }
  return snapshot;
}

}  // namespace platform::emulated
