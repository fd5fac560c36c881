#include "KivTools/ui/open_window.h"

#include "common/mode_windows.h"
#include "platform/dialog.h"

namespace kiv {

bool BringOpenWindowToFront(std::u16string_view title) {
  platform::Hwnd open = FindWindowByTitle(title);
  if (open == platform::Hwnd::None) {
    return false;
  }
  // Every window of a template has its template's title: the one found may
  // be a sub-window; its first owner brings the whole chain.
  for (platform::Hwnd owner = platform::GetWindowOwner(open); owner != platform::Hwnd::None;
       owner = platform::GetWindowOwner(open)) {
    open = owner;
  }
  platform::SetForegroundWithOwned(open);
  return true;
}

}  // namespace kiv
