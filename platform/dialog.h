// Dialogs and the window state they rely on: modal and modeless dialogs from
// templates, enabling, moving, focus, the foreground window and painting
// requests. Message numbers are the device's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace platform {

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
constexpr uint32_t WM_CTLCOLORLISTBOX = 0x0134;
constexpr uint32_t WM_CTLCOLORBTN = 0x0135;
constexpr uint32_t WM_CTLCOLORDLG = 0x0136;
constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;

// wParam of WM_ACTIVATE (low word).
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;

// Virtual keys a finger or the hardware keys produce.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_DELETE = 0x2E;

constexpr uint16_t LoWord(uint64_t value) {
  return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HiWord(uint64_t value) {
  return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
constexpr WParam MakeWParam(uint16_t low, uint16_t high) {
  return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16);
}

struct Point {
  int x = 0;
  int y = 0;
};

// An empty dialog template: its controls are made in code.
struct DialogTemplate {
  std::u16string caption;
  uint32_t style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;  // dialog units
  int cy = 0;
  std::u16string font = u"MS Shell Dlg";
  int fontSize = 8;
};

// The pixel size of a template's dialog units on this screen.
Rect DialogUnitsToPixels(const DialogTemplate& dialog);

// Creates the dialog (hidden), sends WM_INITDIALOG (wParam 0, lParam
// initParam), shows it and runs the calling thread's modal loop until
// EndDialog. An owner is disabled meanwhile and owns the dialog (see
// GetWindowOwner). Returns EndDialog's result, -1
// when the dialog cannot be made. WM_QUIT ends the loop with 0 and stays
// queued for the outer loop.
int64_t DialogBoxIndirectParam(const DialogTemplate& dialog, Hwnd owner, WindowProc proc,
                               LParam initParam = 0);
// A modeless dialog: made and initialised, shown when its style says
// WS_VISIBLE; its messages come through the thread's GetMessage.
Hwnd CreateDialogIndirectParam(const DialogTemplate& dialog, Hwnd owner, WindowProc proc,
                               LParam initParam = 0);
// Ends a modal dialog once its handler returns; destroys a modeless one.
bool EndDialog(Hwnd dialog, int64_t result);

enum class Enabled { No, Yes };
// Returns whether the window was disabled before, as on the device.
bool EnableWindow(Hwnd hwnd, Enabled enabled);
bool IsWindowEnabled(Hwnd hwnd);

enum class Repaint { No, Yes };
// x and y in the parent's client coordinates (screen for a top-level window).
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, Repaint repaint);
// The window's size with origin 0, 0.
Rect GetClientRect(Hwnd hwnd);
// The window's rectangle on the screen (GetWindowRect keeps the one given
// relative to the parent).
Rect GetScreenRect(Hwnd hwnd);
Point ScreenToClient(Hwnd hwnd, Point point);

// Keyboard focus of this process. SetFocus returns the previous focus, None
// when hwnd cannot take it (gone, hidden or disabled).
Hwnd SetFocus(Hwnd hwnd);
Hwnd GetFocus();

// Raises a top-level window (or the top-level window of a child) and sends
// WM_ACTIVATE to it, WA_INACTIVE to the previous one. The message reaches
// each window in its own thread: sent to a window of this process, posted to
// a window of another one (which then handles it in its own loop, while
// this caller goes on).
bool SetForegroundWindow(Hwnd hwnd);
Hwnd GetForegroundWindow();

// The owner given when a dialog was made; None for a window made without
// one, or when the owner is gone.
Hwnd GetWindowOwner(Hwnd hwnd);
// Brings a top-level window of any process to the front with the dialogs it
// owns (and theirs) above it, as a second start of a program does for its
// open window: the topmost visible one of them becomes the foreground
// window and gets WM_ACTIVATE as SetForegroundWindow gives it, also when it
// was the foreground window already.
bool SetForegroundWithOwned(Hwnd hwnd);

enum class Erase { No, Yes };
// Marks the whole window for painting; WM_PAINT comes when the thread's loop
// has nothing else to do, or at once through UpdateWindow.
bool InvalidateRect(Hwnd hwnd, Erase erase);
bool UpdateWindow(Hwnd hwnd);

// The screen point of the last tap this process received.
Point GetMessagePos();

}  // namespace platform
