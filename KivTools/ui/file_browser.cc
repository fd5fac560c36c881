/*
 * Shows the device's folders as a tree filled on demand and turns a tap into a path. Run stores
 * the filter and blocks; OnInit puts in only the root, an expansion lists one folder and a
 * collapse deletes its items. No path is kept with an item: PathOf rebuilds it from the labels,
 * both for listing and for a tap. The last tap's path waits in m_result, which Select filters and
 * Cancel empties.
 */
#include "KivTools/ui/file_browser.h"

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/rules/mode_images.h"
#include "KivTools/ui/control_styles.h"
#include "common/text.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/shell_ui.h"

namespace kiv {

namespace {

using platform::HTreeItem;
using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr platform::ColorRef kImageMask = 0x00FF00;

// Images of the strip in bitmap 106.
constexpr int kOpenFolderImage = 0;
constexpr int kFolderImage = 1;
constexpr int kProgramImage = 2;
constexpr int kFileImage = 4;

constexpr std::u16string_view kRootText = u"\\";
constexpr std::u16string_view kProgramFilter = u".exe|.lnk";

// The ending must be in lower case already, since only the text is lowered. The size test comes
// first because the subtraction would wrap for a shorter text.
bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && ToLower(text.substr(text.size() - end.size())) == end;
}

bool IsDotName(std::u16string_view name) {
  return name == u"." || name == u"..";
}

}  // namespace

std::u16string FolderPattern(std::u16string_view folder) {
  std::u16string pattern(folder);
  if (pattern != kRootText) {
    pattern += u'\\';
  }
  return pattern + u"*.*";
}

std::u16string FilteredResult(std::u16string_view path, std::u16string_view filter) {
  std::u16string result(path);
  if (filter.empty()) {
    return result;
  }
  result = ToLower(result);
  // The filter is looked up in the program list, not the other way round, so a piece of that list
  // also selects the program rule: ".lnk" lets "\a.exe" through. Other filters must be in lower
  // case to match the lowered path.
  bool passes = kProgramFilter.find(filter) != std::u16string_view::npos
                    ? result.find(u".exe") != std::u16string::npos ||
                          result.find(u".lnk") != std::u16string::npos
                    : result.find(filter) != std::u16string::npos;
  return passes ? result : std::u16string();
}

FileBrowser::FileBrowser()
    : WindowOfKind({kToolsDialog, FullScreenSteps::KeepInputPanel, kHideTaskBarAndInputButton}) {}

void FileBrowser::Run(std::u16string_view filter) {
  m_filter = filter.substr(0, kFilterField - 1);
  // A window that fails to open then leaves an empty result, not the one of the run before.
  m_result.clear();
  RunModal();
}

void FileBrowser::OnInit() {
  platform::InitCommonControlsEx(platform::ICC_DATE_CLASSES);
  m_tree = AddControl(platform::kTreeViewClass, u"Tree View", kFolderTree, 10, 10, 220, 190);
  // Without its images the tree is given up, but the window still opens with its buttons; Notified
  // then ignores what arrives, as m_tree is None.
  if (m_tree != Hwnd::None && !AttachImages()) {
    platform::DestroyWindow(m_tree);
    m_tree = Hwnd::None;
  }
  if (m_tree != Hwnd::None) {
    Insert(kRootText, HTreeItem::Root, true);
  }
  ConfigFile language = OpenLanguage();
  std::u16string select = Translate(language, u"Select");
  std::u16string cancel = Translate(language, u"Cancel");
  language.Close();
  m_select = AddControl(platform::kButtonClass, select, kPushButton, 35, 210, 80, 20);
  m_cancel = AddControl(platform::kButtonClass, cancel, kPushButton, 125, 210, 80, 20);
}

bool FileBrowser::AttachImages() {
  m_images = platform::ImageListCreate(16, 15, platform::ILC_MASK | platform::ILC_COLOR, 3, 0);
  if (m_images == platform::HImageList::None) {
    return false;
  }
  platform::Hbitmap strip = platform::LoadBitmap(ProgramModule(), kTreeImages);
  int added = platform::ImageListAddMasked(m_images, strip, kImageMask);
  // The image list holds its own copy of the pixels, so the strip can go before the outcome is
  // checked.
  platform::DeleteObject(strip);
  if (added < 0 || platform::ImageListGetImageCount(m_images) < 3) {
    platform::ImageListDestroy(m_images);
    m_images = platform::HImageList::None;
    return false;
  }
  platform::TreeViewSetImageList(m_tree, m_images);
  return true;
}

void FileBrowser::OnDestroy() {
  if (m_images != platform::HImageList::None) {
    platform::ImageListDestroy(m_images);
    m_images = platform::HImageList::None;
  }
}

void FileBrowser::Insert(std::u16string_view name, HTreeItem parent, bool isFolder) const {
  // Shown as folders, these two would lead back to the folder itself and to its parent.
  if (IsDotName(name)) {
    return;
  }
  platform::TreeInsert insert;
  insert.parent = parent;
  insert.after = HTreeItem::Sort;
  insert.text = std::u16string(name);
  // Gives a folder its expand button before its contents are known; Expanding takes the button
  // away from an empty one.
  insert.hasChildren = isFolder;
  int image = isFolder                              ? kFolderImage
              : EndsWithIgnoringCase(name, u".exe") ? kProgramImage
                                                    : kFileImage;
  insert.image = image;
  insert.selectedImage = image;
  platform::TreeViewInsertItem(m_tree, insert);
}

std::u16string FileBrowser::PathOf(HTreeItem item) const {
  std::u16string path;
  // Climbs from the item to the root: "Rings" becomes "Windows\Rings", then the root's label,
  // itself a backslash, needs no separator and gives "\Windows\Rings".
  for (HTreeItem at = item; at != HTreeItem::None;
       at = platform::TreeViewGetNextItem(m_tree, at, platform::TreeNext::Parent)) {
    std::optional<platform::TreeItemInfo> info = platform::TreeViewGetItem(m_tree, at);
    if (!info) {
      break;
    }
    if (!path.empty() && !info->text.ends_with(u'\\')) {
      path.insert(0, 1, u'\\');
    }
    path.insert(0, info->text);
  }
  return path;
}

void FileBrowser::Expanding(HTreeItem item, uint32_t action) const {
  if (action == platform::TVE_COLLAPSE) {
    platform::TreeViewSetImages(m_tree, item, kFolderImage, kFolderImage);
    return;
  }
  if (action != platform::TVE_EXPAND) {
    return;
  }
  platform::TreeViewSetImages(m_tree, item, kOpenFolderImage, kOpenFolderImage);
  platform::FolderListing listing = platform::ListFiles(FolderPattern(PathOf(item)));
  for (const platform::FindData& entry : listing.entries) {
    Insert(entry.name, item, (entry.attributes & platform::kFileAttributeDirectory) != 0);
  }
  // This error marks an empty folder. Another failure keeps the button, so the user can try the
  // folder again.
  if (listing.error == platform::ERROR_NO_MORE_FILES) {
    platform::TreeViewSetHasChildren(m_tree, item, false);
  }
}

// Without this the next expansion would insert the folder's entries a second time.
void FileBrowser::Collapsed(HTreeItem item) const {
  HTreeItem child = platform::TreeViewGetNextItem(m_tree, item, platform::TreeNext::Child);
  while (child != HTreeItem::None) {
    // Read before the deletion, which makes the child's handle invalid.
    HTreeItem next = platform::TreeViewGetNextItem(m_tree, child, platform::TreeNext::Next);
    platform::TreeViewDeleteItem(m_tree, child);
    child = next;
  }
}

void FileBrowser::Tapped() {
  // Cleared first, so a tap beside the items also drops the earlier choice.
  m_result.clear();
  platform::Point point = platform::ScreenToClient(m_tree, platform::GetMessagePos());
  platform::TreeHit hit = platform::TreeViewHitTest(m_tree, point);
  if (hit.item != HTreeItem::None) {
    m_result = PathOf(hit.item).substr(0, kResultField - 1);
  }
}

LResult FileBrowser::Notified(const platform::NmHdr& header, LParam lParam) {
  if (m_tree == Hwnd::None || header.hwndFrom != m_tree) {
    return 0;
  }
  if (header.code == platform::TVN_ITEMEXPANDING || header.code == platform::TVN_ITEMEXPANDED) {
    const auto& change = *reinterpret_cast<const platform::NmTreeView*>(lParam);
    if (header.code == platform::TVN_ITEMEXPANDING) {
      Expanding(change.item, change.action);
    } else if (change.action == platform::TVE_COLLAPSE) {
      Collapsed(change.item);
    }
  } else if (header.code == platform::NM_CLICK || header.code == platform::NM_DBLCLK) {
    Tapped();
  }
  return 0;
}

LResult FileBrowser::OnMessage(uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_NOTIFY:
      return Notified(platform::NotifyHeader(lParam), lParam);
    case platform::WM_SETTINGCHANGE:
      platform::SHHandleWMSettingChange(window(), wParam, lParam);
      return 0;
    case platform::WM_CLOSE:
      // The tapped path stays as it is, unfiltered and in its own case.
      End(0);
      return 0;
    case platform::WM_COMMAND: {
      Hwnd from = static_cast<Hwnd>(lParam);
      // The controls share identifier 0, so the handle tells them apart; the None test keeps a
      // command without a control from matching a button that could not be made.
      if (from != Hwnd::None && from == m_select) {
        m_result = FilteredResult(m_result, m_filter);
        End(0);
      } else if (from != Hwnd::None && from == m_cancel) {
        m_result.clear();
        End(0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace kiv
