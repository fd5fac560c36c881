// The full-screen folder tree in which the user picks one file of the
// device: a folder is listed when it expands and forgotten when it
// collapses. The caller owns the object: Run, then read the result.
#pragma once

#include <string>
#include <string_view>

#include "KivTools/ui/dialog_window.h"
#include "platform/controls.h"
#include "platform/gdi.h"

namespace kiv {

class FileBrowser : public WindowOfKind<FileBrowser> {
 public:
  static constexpr size_t kFilterField = 26;
  static constexpr size_t kResultField = 260;

  FileBrowser();

  // filter: a text the chosen path must contain, ".exe|.lnk" for programs,
  // or empty for any path. Returns when the window has closed.
  void Run(std::u16string_view filter);
  // The chosen path, or empty.
  const std::u16string& result() const { return m_result; }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void OnDestroy() override;

  bool AttachImages();
  void Insert(std::u16string_view name, platform::HTreeItem parent, bool isFolder) const;
  void Expanding(platform::HTreeItem item, uint32_t action) const;
  void Collapsed(platform::HTreeItem item) const;
  void Tapped();
  std::u16string PathOf(platform::HTreeItem item) const;
  platform::LResult Notified(const platform::NmHdr& header, platform::LParam lParam);

  std::u16string m_filter;
  std::u16string m_result;
  platform::Hwnd m_tree = platform::Hwnd::None;
  platform::HImageList m_images = platform::HImageList::None;
  platform::Hwnd m_select = platform::Hwnd::None;
  platform::Hwnd m_cancel = platform::Hwnd::None;
};

// The folder listing pattern of a folder's path: "\Windows" gives
// "\Windows\*.*", the root "\" gives "\*.*".
std::u16string FolderPattern(std::u16string_view folder);

// What "Select" hands back: with a filter, the path in lower case when it
// passes the filter, else empty; without one, the path as it is.
std::u16string FilteredResult(std::u16string_view path, std::u16string_view filter);

}  // namespace kiv
