// The window toolkit of a process: its controls, keyboard focus, dialogs
// waiting to end, windows waiting to be painted, and the toolkit's own
// messages (input from the screen, calls run on a window's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/dialog.h"
#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/window.h"

namespace platform::emulated {

enum class TapKind { Single, Double };
inline constexpr uint32_t MK_CONTROL = 0x8;

// A control's state and behaviour; only its window's thread calls it.
class Control {
 public:
  virtual ~Control() = default;
  virtual LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) = 0;
  // The text given at creation: kept without telling the parent.
  virtual void InitText(Hwnd, std::u16string_view) {}
  virtual void Tap(Hwnd, Point /*client*/, uint32_t /*keyFlags*/, TapKind) {}
  virtual void Key(Hwnd, uint32_t /*virtualKey*/) {}
  virtual void Char(Hwnd, char16_t) {}
  // A finger's drag or the wheel: rows forward (negative: back).
  virtual void Scroll(Hwnd, int /*rows*/) {}
  virtual bool TakesFocus() const { return true; }
  // Taps pass through to what lies below (static texts, group boxes).
  virtual bool Transparent() const { return false; }
  // Whether a tap at the screen point inside the window lands on the
  // control: a closed drop-down list takes taps on its field only, not on
  // the height made for its list.
  virtual bool Hits(Hwnd, Point /*screen*/) const { return true; }
  virtual void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const = 0;
  // An open drop-down: its rectangle on the screen, over other windows.
  virtual std::optional<Rect> PopupRect(Hwnd) const { return std::nullopt; }
  virtual void TapPopup(Hwnd, Point /*screen*/) {}
  virtual void ClosePopup(Hwnd) {}
  // The colour message the control asks its parent.
  virtual uint32_t ColourMessage() const { return 0x138; }
};

// The control for a class name (ignoring case); null for other classes or
// a date picker before its classes are registered.
std::shared_ptr<Control> MakeControl(std::u16string_view className, uint32_t style);
bool IsControlClass(std::u16string_view className);
void RegisterControl(Hwnd hwnd, std::shared_ptr<Control> control);
std::shared_ptr<Control> FindControl(Hwnd hwnd);
void ForgetWindowState(Hwnd hwnd);
void MarkDirty(Hwnd hwnd);

// Runs work on the thread that owns hwnd (directly when that is the caller)
// and waits; false when the window is not one of this process.
bool RunOnOwner(Hwnd hwnd, const std::function<void()>& work);

// work(control) on the owner thread when hwnd is a control of kind T.
template <class T, class R, class F>
R WithControl(Hwnd hwnd, R fallback, F work) {
  R result = fallback;
  RunOnOwner(hwnd, [&] {
    if (auto control = std::dynamic_pointer_cast<T>(FindControl(hwnd))) {
      result = work(*control);
      MarkDirty(hwnd);
    }
  });
  return result;
}

// Sends a control's notification to its parent.
LResult NotifyParentCommand(Hwnd control, uint16_t code);
LResult NotifyParent(Hwnd control, NmHdr& header);

// The toolkit's own message numbers, answered before the window procedure.
inline constexpr uint32_t kToolkitFirst = 0x03A0;
inline constexpr uint32_t kRunOnOwnerMessage = 0x03A0;
inline constexpr uint32_t kTapMessage = 0x03A1;  // wParam flags, lParam x | y << 16 (screen)
inline constexpr uint32_t kKeyMessage = 0x03A2;
inline constexpr uint32_t kCharMessage = 0x03A3;
inline constexpr uint32_t kScrollMessage = 0x03A4;  // wParam rows, lParam x | y << 16 (screen)
inline constexpr uint32_t kToolkitLast = 0x03AF;
inline constexpr WParam kDoubleTapFlag = 0x10000;
// With a key: shift held (an edit field's selection grows).
inline constexpr uint32_t kShiftKeyFlag = 0x10000;

constexpr bool IsToolkitMessage(uint32_t message) {
  return message >= kToolkitFirst && message <= kToolkitLast;
}
LResult HandleToolkitMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

// Before the calling thread waits for messages: paints its windows that wait
// for it, and writes the state of changed controls for the screen.
void BeforeIdle();

// Gives the message layer the toolkit's own messages and BeforeIdle; before
// the process's first window.
void InstallToolkitHooks();

// Dialogs of this process.
void BeginDialog(Hwnd dialog);
bool DialogEnded(Hwnd dialog, int64_t& result);
bool MarkDialogEnded(Hwnd dialog, int64_t result);

// Keyboard focus and the last tap of this process.
Hwnd SetFocusState(Hwnd hwnd);
Hwnd FocusState();
void DropFocus(Hwnd hwnd);
void SetMessagePos(Point point);
Point MessagePosState();

// The snapshot of a window of this process (a control, or any window).
std::optional<ControlSnapshot> SnapshotWindow(Hwnd hwnd);

// Scale of the screen density against 96 dots per inch, in percent.
int ScreenDpi();
int ScaleForDpi(int pixelsAt96);

}  // namespace platform::emulated

namespace platform::emulated {

// Windows waiting for WM_PAINT.
void MarkInvalid(Hwnd hwnd, Erase erase);
// Whether the window waited for painting (and with erasing); clears it.
std::optional<Erase> TakeInvalid(Hwnd hwnd);

// The display list store of this process's windows.
void StoreDisplayList(Hwnd hwnd, std::vector<DisplayItem> items);
std::vector<DisplayItem> LoadDisplayList(Hwnd hwnd);

}  // namespace platform::emulated
