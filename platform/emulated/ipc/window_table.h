// The window table of device.db: every window of every process on the
// device. Rows whose owner has ended are dropped when they are looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/storage/screen_extent.h"
#include "platform/window.h"

namespace platform::emulated {

// Posted to a window that the display's turn resized: its owner paints it
// anew at its new size. One of the toolkit's own messages (toolkit.h).
inline constexpr uint32_t kWindowResizedMessage = 0x03A5;

// The root of the tree, a row of its own that no process owns.
inline constexpr Hwnd kDesktopWindow = static_cast<Hwnd>(1);

struct WindowRow {
  Hwnd hwnd = Hwnd::None;
  int pid = 0;
  int64_t startTime = 0;
  int64_t thread = 0;
  Hwnd parent = Hwnd::None;  // kDesktopWindow for a top-level window
  std::u16string className;
  std::u16string title;
  uint32_t style = 0;
  Rect rect;
  bool visible = false;
};

// A row owned by the calling thread; None without a device. beforeShown runs
// before other processes can see the row.
Hwnd InsertWindowRow(const WindowParams& params, const std::function<void(Hwnd)>& beforeShown);
// The row of a window whose owner still runs.
std::optional<WindowRow> ReadWindowRow(Hwnd hwnd);
// Children of a window (of the desktop: the top-level windows), topmost first.
std::vector<Hwnd> ChildWindows(Hwnd parent);
// The window and everything below it, parents before their children.
std::vector<Hwnd> WindowSubtree(Hwnd hwnd);
void DeleteWindowRows(const std::vector<Hwnd>& windows);
// Rows a thread of this process left behind when it ended.
void DeleteThreadWindowRows(int64_t thread);

bool SetWindowRowTitle(Hwnd hwnd, std::u16string_view title);
bool SetWindowRowVisible(Hwnd hwnd, bool visible);
bool SetWindowRowStyle(Hwnd hwnd, uint32_t style);
bool SetWindowRowRect(Hwnd hwnd, const Rect& rect);
// The screen laid out anew after the display turned, as the shell lays it
// out: the desktop takes the new size, and each top-level window that
// filled the old screen's width down to its bottom fills the new one's from
// the same top. Other windows keep their place. The windows it resized; each
// is posted kWindowResizedMessage, which its owner's toolkit answers.
std::vector<Hwnd> LayOutTurnedScreen(const ScreenExtent& before, const ScreenExtent& after);
// Moves a window above its siblings.
bool RaiseWindowRow(Hwnd hwnd);
// The owner relation of dialogs: a dialog made with an owner.
bool SetWindowRowOwner(Hwnd hwnd, Hwnd owner);
Hwnd ReadWindowRowOwner(Hwnd hwnd);
// The windows the owner owns directly, lowest first.
std::vector<Hwnd> OwnedWindowRows(Hwnd owner);

}  // namespace platform::emulated
