// The window table of device.db: every window of every process on the
// device. Rows whose owner has ended are dropped when they are looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace platform::emulated {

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
// Moves a window above its siblings.
bool RaiseWindowRow(Hwnd hwnd);
// The owner relation of dialogs: a dialog made with an owner.
bool SetWindowRowOwner(Hwnd hwnd, Hwnd owner);
Hwnd ReadWindowRowOwner(Hwnd hwnd);
// The windows the owner owns directly, lowest first.
std::vector<Hwnd> OwnedWindowRows(Hwnd owner);

}  // namespace platform::emulated
