// Windows and synchronous messages between threads and processes of the
// device. A window belongs to the thread that created it; a send to another
// thread waits for the owner to handle it, while the waiting thread keeps
// handling sends addressed to itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Hwnd : uint32_t { None = 0 };

using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;

constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

using WindowProc = std::function<LResult(Hwnd, uint32_t, WParam, LParam)>;

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct WindowParams {
  std::u16string className;
  std::u16string title;
  uint32_t style = 0;
  Hwnd parent = Hwnd::None;
  Rect rect;
  WindowProc proc;  // may be empty: messages then return 0
};

struct Msg {
  Hwnd hwnd = Hwnd::None;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

// None when the parent is not a window or there is no device.
Hwnd CreateWindow(WindowParams params);
// Only the owner thread may destroy a window. WM_DESTROY goes to the window
// and then to each window below it; all of them are gone afterwards.
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);

bool SetWindowText(Hwnd hwnd, std::u16string_view title);
// At most maxChars characters of the title; empty for a window that is gone.
std::u16string GetWindowText(Hwnd hwnd, size_t maxChars);
std::u16string GetClassName(Hwnd hwnd);
// Returns whether the window was visible before, as on the device.
bool ShowWindow(Hwnd hwnd, bool visible);
// Visible itself and every parent too.
bool IsWindowVisible(Hwnd hwnd);
// The rectangle given at creation; empty for a window that is gone.
Rect GetWindowRect(Hwnd hwnd);
// Puts a window above its siblings (a top-level one becomes topmost).
bool BringWindowToTop(Hwnd hwnd);

// The root of the window tree; top-level windows are its children.
Hwnd GetDesktopWindow();
// Top-level windows, topmost first.
std::vector<Hwnd> EnumTopLevelWindows();
Hwnd GetFirstChild(Hwnd hwnd);
Hwnd GetNextSibling(Hwnd hwnd);
Hwnd GetParent(Hwnd hwnd);
// The first top-level window with this class and/or title (exact match, either may be empty).
Hwnd FindWindow(std::u16string_view className, std::u16string_view title);

// Calls the window procedure: directly on the owner thread, else through the
// owner's queue (over the owner's socket for another process) and waits.
// Returns 0 at once for a window that is gone.
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Posts to the calling thread's queue, hwnd None.
bool PostThreadMessage(uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);

// Waits for the next posted message, timer or incoming send of this thread.
// Incoming sends are handled inside; false once WM_QUIT is taken. Order:
// posted messages, then the quit request, then timers that are due.
bool GetMessage(Msg& msg);
// Does nothing: emulated input already arrives as character messages.
void TranslateMessage(const Msg& msg);
// Calls the procedure of the message's window when the calling thread owns
// it; 0 otherwise (a thread message).
LResult DispatchMessage(const Msg& msg);

// A window timer (hwnd) or a thread timer (hwnd None, then the id is chosen
// and returned when 0 is given). WM_TIMER arrives through GetMessage.
uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds);
// Each tick of a timer set with a procedure is handed to it by
// DispatchMessage instead of the window (e.g. a thread timer, which has none).
using TimerProc = std::function<void(Hwnd hwnd, uint32_t id)>;
uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds, TimerProc proc);
bool KillTimer(Hwnd hwnd, uint32_t id);

}  // namespace platform
