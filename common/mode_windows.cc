/*
 * Finds windows by title and sends KIVM_MODECHANGED to the outside ones. The first pass walks the
 * window tree and matches part of a title; the second looks among top-level windows for a whole
 * title.
 */
#include "common/mode_windows.h"

#include <string>

#include "common/messages.h"
#include "common/text.h"

namespace kiv {

namespace {

// The title buffers the device programs read window titles into.
constexpr size_t kFindTitleChars = 259;
constexpr size_t kNotifyTitleChars = 49;

// Visits a window, then its children, then its next sibling; None ends both the loop and the
// recursion.
void NotifyTree(platform::Hwnd hwnd) {
  for (; hwnd != platform::Hwnd::None; hwnd = platform::GetNextSibling(hwnd)) {
    // A match must end within the first 49 characters: 41 others plus the 8 of "varireza" just
    // fit.
    std::u16string title = ToLower(platform::GetWindowText(hwnd, kNotifyTitleChars));
    if (title.find(u"varireza") != std::u16string::npos) {
      platform::SendMessage(hwnd, KIVM_MODECHANGED, 0, 0);
    }
    NotifyTree(platform::GetFirstChild(hwnd));
  }
}

}  // namespace

platform::Hwnd FindWindowByTitle(std::u16string_view title) {
  std::u16string wanted = ToLower(title);
  for (platform::Hwnd hwnd : platform::EnumTopLevelWindows()) {
    if (ToLower(platform::GetWindowText(hwnd, kFindTitleChars)) == wanted) {
      return hwnd;
    }
  }
  return platform::Hwnd::None;
}

void NotifyModeChanged() {
  NotifyTree(platform::GetDesktopWindow());
  platform::Hwnd tray = FindWindowByTitle(u"vararuz");
  if (tray != platform::Hwnd::None) {
    platform::SendMessage(tray, KIVM_MODECHANGED, 0, 0);
  }
}

}  // namespace kiv
