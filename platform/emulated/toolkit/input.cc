#include "platform/emulated/toolkit/input.h"

#include <vector>

#include "platform/codepage.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/toolkit/ui_store.h"

namespace platform::emulated {

namespace {

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 0 but not 10, so neighbours
// that share an edge never both claim a point, and an empty rectangle holds none.
bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// Puts x in the low 16 bits and y in the next 16. The masks stop a negative x from spilling into
// y: (-1, 5) becomes 0x0005FFFF.
LParam Pack(Point point) {
  return static_cast<LParam>((static_cast<uint32_t>(point.x) & 0xFFFF) |
                             ((static_cast<uint32_t>(point.y) & 0xFFFF) << 16));
}

// The int16_t casts restore the sign, so 0xFFFF is -1 again. Coordinates must fit -32768 to 32767.
Point Unpack(LParam lParam) {
  return Point{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

// The deepest visible child under the point that does not let taps through.
Hwnd ChildAt(Hwnd parent, Point screen) {
  // The first match in ChildWindows order wins where children overlap. Skipping a child also skips
  // everything inside it.
  for (Hwnd child : ChildWindows(parent)) {
    std::optional<WindowRow> row = ReadWindowRow(child);
    if (!row || !row->visible || !Contains(GetScreenRect(child), screen)) {
      continue;
    }
    std::shared_ptr<Control> control = FindControl(child);
    // A window without a control is not skipped; it can still be the target, and HandleTap then
    // drops the tap.
    if (control && (control->Transparent() || !control->Hits(child, screen))) {
      continue;
    }
    Hwnd deeper = ChildAt(child, screen);
    return deeper != Hwnd::None ? deeper : child;
  }
  return Hwnd::None;
}

// An open drop-down of the window takes the tap: inside it chooses, outside
// it closes and the tap goes no further.
bool TapOpenPopup(Hwnd top, Point screen) {
  // Searches the whole subtree rather than hit-testing, since a tap outside the drop-down must
  // reach its control too, to close it.
  for (Hwnd hwnd : WindowSubtree(top)) {
    std::shared_ptr<Control> control = FindControl(hwnd);
    std::optional<Rect> popup = control ? control->PopupRect(hwnd) : std::nullopt;
    if (!popup) {
      continue;
    }
    if (Contains(*popup, screen)) {
      control->TapPopup(hwnd, screen);
    } else {
      control->ClosePopup(hwnd);
    }
    return true;
  }
  return false;
}

void HandleTap(Hwnd top, Point screen, WParam flags) {
  SetMessagePos(screen);
  // The drop-down is tried before the enabled check, so it can be closed even when the window is
  // disabled.
  if (TapOpenPopup(top, screen) || !IsWindowEnabled(top)) {
    return;
  }
  TapKind kind = (flags & kDoubleTapFlag) != 0 ? TapKind::Double : TapKind::Single;
  // Keeps only the control bit, which strips kDoubleTapFlag. A control key held down in the stored
  // device state counts as well.
  uint32_t keyFlags = static_cast<uint32_t>(flags & MK_CONTROL);
  if (ReadMeta(kControlKeyState) == "down") {
    keyFlags |= MK_CONTROL;
  }
  Hwnd target = ChildAt(top, screen);
  // A tap on bare window area goes to the window itself as a press and a release in client
  // coordinates; a double tap looks the same as a single one here.
  if (target == Hwnd::None) {
    Point client = ScreenToClient(top, screen);
    SendMessage(top, WM_LBUTTONDOWN, keyFlags, Pack(client));
    SendMessage(top, WM_LBUTTONUP, keyFlags, Pack(client));
    return;
  }
  // The shared pointer keeps the control object alive even if a focus handler destroys its window.
  std::shared_ptr<Control> control = FindControl(target);
  if (!control || !IsWindowEnabled(target)) {
    return;
  }
  if (control->TakesFocus()) {
    SetFocus(target);
  }
  // The control may be gone once focus handlers have run.
  if (IsWindow(target)) {
    control->Tap(target, ScreenToClient(target, screen), keyFlags, kind);
    MarkDirty(target);
  }
}

void HandleScroll(Hwnd top, Point screen, int rows) {
  // A drop-down under the point scrolls first, even where it covers another control; ChildAt knows
  // nothing of drop-downs and would pick the one beneath.
  for (Hwnd hwnd : WindowSubtree(top)) {
    std::shared_ptr<Control> control = FindControl(hwnd);
    std::optional<Rect> popup = control ? control->PopupRect(hwnd) : std::nullopt;
    if (popup && Contains(*popup, screen)) {
      control->Scroll(hwnd, rows);
      MarkDirty(hwnd);
      return;
    }
  }
  Hwnd target = ChildAt(top, screen);
  if (std::shared_ptr<Control> control = FindControl(target)) {
    control->Scroll(target, rows);
    MarkDirty(target);
  }
}

// Runs the work on the focused control and marks it dirty afterwards. Without a focused control
// that is visible and enabled, the key is dropped.
template <class F>
void WithFocusControl(F work) {
  Hwnd focus = GetFocus();
  std::shared_ptr<Control> control = FindControl(focus);
  if (control && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
    work(focus, *control);
    MarkDirty(focus);
  }
}

// Keys go to the foreground window's process, else to the topmost visible one.
Hwnd KeyTarget() {
  Hwnd foreground = GetForegroundWindow();
  if (foreground != Hwnd::None && IsWindowVisible(foreground)) {
    return foreground;
  }
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    if (IsWindowVisible(hwnd)) {
      return hwnd;
    }
  }
  return Hwnd::None;
}

std::string RectText(const Rect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

// Uses a control's stored text where there is one, else a line built from its window row. Each
// depth indents by two spaces, and a hidden child hides its subtree.
void DescribeTree(Hwnd hwnd, int depth, const std::map<Hwnd, std::string>& stored,
                  std::string& out) {
  for (Hwnd child : ChildWindows(hwnd)) {
    std::optional<WindowRow> row = ReadWindowRow(child);
    if (!row || !row->visible) {
      continue;
    }
    std::string indent(2 * depth, ' ');
    auto found = stored.find(child);
    if (found != stored.end()) {
      // Indents every line of the stored text. For "a\nb", start goes from 0 to 2; then no newline
      // is found, the rest is taken and start jumps to the end. A final newline adds no blank
      // line.
      for (size_t start = 0; start < found->second.size();) {
        size_t end = found->second.find('\n', start);
        out += indent + found->second.substr(start, end - start) + "\n";
        start = end == std::string::npos ? found->second.size() : end + 1;
      }
    } else {
      out += indent + "[" + std::to_string(static_cast<uint32_t>(child)) + "] " +
             WideToMultiByte(row->className) + " \"" + WideToMultiByte(row->title) + "\" " +
             RectText(GetScreenRect(child)) + "\n";
    }
    DescribeTree(child, depth + 1, stored, out);
  }
}

}  // namespace

// Returns 1 for a message it has taken, even if no control acted on it, and 0 for one that is not
// its own.
LResult HandleToolkitMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    // lParam is a pointer to a function object, so the sender must be in this process and keep the
    // object alive until the call returns.
    case kRunOnOwnerMessage:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 1;
    case kTapMessage:
      HandleTap(hwnd, Unpack(lParam), wParam);
      return 1;
    case kKeyMessage:
      WithFocusControl(
          [&](Hwnd focus, Control& control) { control.Key(focus, static_cast<uint32_t>(wParam)); });
      return 1;
    case kScrollMessage:
      // Undoes the casts in InjectScroll: -3 rows travel as 0xFFFFFFFD and come back as -3,
      // whatever the width of WParam.
      HandleScroll(hwnd, Unpack(lParam), static_cast<int>(static_cast<int32_t>(wParam)));
      return 1;
    case kCharMessage:
      WithFocusControl([&](Hwnd focus, Control& control) {
        control.Char(focus, static_cast<char16_t>(wParam));
      });
      return 1;
    default:
      return 0;
  }
}

Hwnd WindowAtPoint(Point screen) {
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    if (IsWindowVisible(hwnd) && Contains(GetScreenRect(hwnd), screen)) {
      return hwnd;
    }
  }
  return Hwnd::None;
}

bool InjectTap(Point screen, uint32_t keyFlags, TapKind kind) {
  Hwnd hwnd = WindowAtPoint(screen);
  WParam flags = keyFlags | (kind == TapKind::Double ? kDoubleTapFlag : 0);
  return hwnd != Hwnd::None && PostMessage(hwnd, kTapMessage, flags, Pack(screen));
}

bool InjectKey(uint32_t virtualKey) {
  Hwnd hwnd = KeyTarget();
  return hwnd != Hwnd::None && PostMessage(hwnd, kKeyMessage, virtualKey, 0);
}

bool InjectScroll(Point screen, int rows) {
  Hwnd hwnd = WindowAtPoint(screen);
  return hwnd != Hwnd::None &&
         PostMessage(hwnd, kScrollMessage, static_cast<WParam>(static_cast<uint32_t>(rows)),
                     Pack(screen));
}

// Posts one message per UTF-16 unit, all to a window chosen once, so the text is not split if the
// foreground changes. If a post fails midway, the units before it are already on their way.
bool InjectText(std::u16string_view text) {
  Hwnd hwnd = KeyTarget();
  if (hwnd == Hwnd::None) {
    return false;
  }
  for (char16_t c : text) {
    if (!PostMessage(hwnd, kCharMessage, c, 0)) {
      return false;
    }
  }
  return true;
}

// Reads the stored texts once, before the loop, so all windows are described from the same two
// snapshots.
std::string DescribeScreen() {
  std::map<Hwnd, std::string> stored = ReadStoredControls();
  std::map<Hwnd, std::string> painted = ReadStoredDisplayLists();
  std::string out;
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    std::optional<WindowRow> row = ReadWindowRow(hwnd);
    if (!row || !row->visible) {
      continue;
    }
    out += "window [" + std::to_string(static_cast<uint32_t>(hwnd)) + "] \"" +
           WideToMultiByte(row->title) + "\" " + RectText(row->rect) +
           ((row->style & WS_DISABLED) != 0 ? " disabled" : "") + "\n";
    if (auto list = painted.find(hwnd); list != painted.end()) {
      for (size_t start = 0; start < list->second.size();) {
        size_t end = list->second.find('\n', start);
        out += "  paint " + list->second.substr(start, end - start) + "\n";
        start = end == std::string::npos ? list->second.size() : end + 1;
      }
    }
    DescribeTree(hwnd, 1, stored, out);
  }
  return out;
}

}  // namespace platform::emulated
