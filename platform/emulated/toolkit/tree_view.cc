// "SysTreeView32": items with texts and images under parents, expand
// buttons, sorted inserts and the expand notifications a finger causes.
#include <algorithm>
#include <map>

#include "platform/controls.h"
#include "platform/emulated/toolkit/control_base.h"
#include "platform/emulated/toolkit/controls_internal.h"
#include "platform/emulated/toolkit/gdi_state.h"
#include "platform/text.h"

namespace platform::emulated {

namespace {

// Links are handles, not pointers: m_nodes owns the nodes, and children gives their order on the
// screen. A top-level item has parent None and is listed in m_roots.
struct Node {
  TreeItemInfo info;
  HTreeItem parent = HTreeItem::None;
  std::vector<HTreeItem> children;
};

struct VisibleRow {
  HTreeItem item;
  int depth;
};

// A tree kept as a flat map of nodes, with the order held in lists of handles. Each handle in
// m_roots or in a children list must have its node in m_nodes, since lookups with at() throw
// otherwise. Row numbers are not stored: Visible works them out anew for drawing, scrolling, keys
// and hit tests, so these agree. Gestures go through ExpandByUser, which asks the parent, while
// Expand changes the flag silently.
class TreeView : public TextControl {
 public:
  using TextControl::TextControl;

  void Tap(Hwnd hwnd, Point client, uint32_t, TapKind kind) override {
    TreeHit hit = HitTest(hwnd, client);
    // A tap on the button expands or collapses without moving the selection.
    if (hit.item != HTreeItem::None && hit.flags == TVHT_ONITEMBUTTON) {
      ExpandByUser(hwnd, hit.item, TVE_TOGGLE);
    } else if (hit.item != HTreeItem::None) {
      Select(hwnd, hit.item);
    }
    // Sent for a tap on empty space too, and after the selection has changed.
    NmHdr click;
    click.code = NM_CLICK;
    NotifyParent(hwnd, click);
    // A double tap on the button is left out, as the branch above has already toggled the item and
    // a second toggle would undo it.
    if (kind == TapKind::Double && hit.item != HTreeItem::None && hit.flags != TVHT_ONITEMBUTTON) {
      NmHdr twice;
      twice.code = NM_DBLCLK;
      // A nonzero answer means the parent dealt with the double tap itself. The parent may also
      // have deleted the item, which ExpandByUser checks by looking it up again.
      if (NotifyParent(hwnd, twice) == 0) {
        ExpandByUser(hwnd, hit.item, TVE_TOGGLE);
      }
    }
  }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    if (m_caret == HTreeItem::None) {
      return;
    }
    if (virtualKey == VK_RIGHT) {
      ExpandByUser(hwnd, m_caret, TVE_EXPAND);
    } else if (virtualKey == VK_LEFT) {
      ExpandByUser(hwnd, m_caret, TVE_COLLAPSE);
    } else if (virtualKey == VK_DOWN || virtualKey == VK_UP) {
      std::vector<VisibleRow> rows = Visible();
      auto at = std::find_if(rows.begin(), rows.end(),
                             [&](const VisibleRow& row) { return row.item == m_caret; });
      // Worked out before the checks below. With 5 rows, Down on row 4 gives 5 and Up on row 0
      // gives -1, and both are refused. A caret hidden under a collapsed parent is not found, so
      // the keys do nothing.
      int index = static_cast<int>(at - rows.begin()) + (virtualKey == VK_DOWN ? 1 : -1);
      if (at != rows.end() && index >= 0 && index < static_cast<int>(rows.size())) {
        Select(hwnd, rows[index].item);
      }
    }
  }

  // The tree has no colour message to ask with. SnapshotWindow still sends this 0 to the parent,
  // and an answer of 0 means no colours are taken.
  uint32_t ColourMessage() const override { return 0; }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    std::vector<VisibleRow> rows = Visible();
    for (size_t i = 0; i < rows.size(); ++i) {
      const Node& node = m_nodes.at(rows[i].item);
      ControlItemState item;
      item.texts.push_back(node.info.text);
      item.selected = rows[i].item == m_caret;
      item.image = item.selected ? node.info.selectedImage : node.info.image;
      item.depth = rows[i].depth;
      item.expanded = node.info.expanded;
      // Follows the style and the hasChildren flag, so an item can show a button before it has any
      // children.
      item.hasChildren = ShowsButton(node);
      if (item.selected) {
        // An index into the visible rows, not a handle; it is not set here when the selected item
        // is hidden or there is none.
        snapshot.selected = static_cast<int>(i);
      }
      snapshot.items.push_back(std::move(item));
    }
    snapshot.topIndex = m_top;
    snapshot.rowHeight = RowHeight();
    snapshot.images = ImageListPieces(m_images);
  }

  void Scroll(Hwnd hwnd, int rows) override {
    // Counts whole rows, and at least one, so that a very low window can still scroll.
    int shown = std::max(1, GetClientRect(hwnd).bottom / RowHeight());
    // The last top row that still fills the window: with 30 rows and 10 shown it is 20. From row
    // 15, scrolling by 8 would reach 23 and stops at 20. A tree that fits entirely stays at 0.
    int last = std::max(0, static_cast<int>(Visible().size()) - shown);
    m_top = std::clamp(m_top + rows, 0, last);
  }

  HTreeItem Insert(const TreeInsert& insert) {
    // Root and None both mean the top level, which is stored as None.
    HTreeItem parent = insert.parent == HTreeItem::Root ? HTreeItem::None : insert.parent;
    // An unknown parent is refused before anything is changed.
    if (parent != HTreeItem::None && !m_nodes.contains(parent)) {
      return HTreeItem::None;
    }
    std::vector<HTreeItem>& siblings = Children(parent);
    auto at = siblings.end();
    if (insert.after == HTreeItem::First) {
      at = siblings.begin();
    } else if (insert.after == HTreeItem::Sort) {
      // Goes before the first sibling with a greater text: "banana" lands between "apple" and
      // "Cherry". Equal texts keep the order in which they were inserted. This gives a sorted list
      // only if the siblings are already in order.
      at = std::find_if(siblings.begin(), siblings.end(), [&](HTreeItem sibling) {
        return CompareIgnoringCase(m_nodes.at(sibling).info.text, insert.text) > 0;
      });
    } else if (insert.after != HTreeItem::Last) {
      auto sibling = std::find(siblings.begin(), siblings.end(), insert.after);
      // If the item to follow is not among these siblings, the new one goes last.
      at = sibling == siblings.end() ? siblings.end() : sibling + 1;
    }
    // Numbers are not used again, even after the tree is emptied, so an old handle cannot come to
    // mean a newer item.
    HTreeItem item = static_cast<HTreeItem>(m_next++);
    Node node;
    node.info.text = insert.text;
    node.info.image = insert.image;
    node.info.selectedImage = insert.selectedImage;
    node.info.hasChildren = insert.hasChildren;
    node.info.param = insert.param;
    node.parent = parent;
    siblings.insert(at, item);
    m_nodes.emplace(item, std::move(node));
    return item;
  }

  bool Delete(Hwnd hwnd, HTreeItem item) {
    // Both values empty the whole tree. Neither this nor deleting a single item tells the parent
    // that the selection is gone.
    if (item == HTreeItem::Root || item == HTreeItem::None) {
      m_nodes.clear();
      m_roots.clear();
      m_caret = HTreeItem::None;
      MarkDirty(hwnd);
      return true;
    }
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) {
      return false;
    }
    std::vector<HTreeItem>& siblings = Children(it->second.parent);
    // The handle leaves its parent's list first, because finding that list needs the node, which
    // Forget erases.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    Forget(item);
    return true;
  }

  // The pointer holds until that node is erased; inserting other items does not move it, as
  // std::map keeps its elements in place.
  Node* Find(HTreeItem item) {
    auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
  }

  // Changes the flag without notifying the parent. It succeeds even if the item was already in the
  // wanted state or has no children.
  bool Expand(HTreeItem item, uint32_t action) {
    Node* node = Find(item);
    if (node == nullptr || action < TVE_COLLAPSE || action > TVE_TOGGLE) {
      return false;
    }
    node->info.expanded = action == TVE_TOGGLE ? !node->info.expanded : action == TVE_EXPAND;
    return true;
  }

  HTreeItem Next(HTreeItem item, TreeNext which) {
    // Root and Caret do not depend on item, so they work with any handle.
    if (which == TreeNext::Root) {
      return m_roots.empty() ? HTreeItem::None : m_roots.front();
    }
    if (which == TreeNext::Caret) {
      return m_caret;
    }
    Node* node = Find(item);
    if (node == nullptr) {
      return HTreeItem::None;
    }
    if (which == TreeNext::Parent) {
      return node->parent;
    }
    if (which == TreeNext::Child) {
      return node->children.empty() ? HTreeItem::None : node->children.front();
    }
    // Next and previous stay among the siblings: they neither enter children nor climb to the
    // parent. Any value not handled above ends up as previous.
    std::vector<HTreeItem>& siblings = Children(node->parent);
    auto at = std::find(siblings.begin(), siblings.end(), item);
    if (which == TreeNext::Next) {
      return at + 1 >= siblings.end() ? HTreeItem::None : *(at + 1);
    }
    return at == siblings.begin() ? HTreeItem::None : *(at - 1);
  }

  bool Select(Hwnd hwnd, HTreeItem item) {
    if (item != HTreeItem::None && Find(item) == nullptr) {
      return false;
    }
    // Selecting the current item again sends nothing, which also ends the recursion if the parent
    // selects the same item while handling the notification.
    if (item == m_caret) {
      return true;
    }
    // Set before the parent is told, so that it sees the new selection when it asks during the
    // notification.
    m_caret = item;
    NmTreeView change;
    change.hdr.code = TVN_SELCHANGED;
    change.item = item;
    // None clears the selection and carries parameter 0; any other item was found above.
    change.itemParam = item == HTreeItem::None ? 0 : Find(item)->info.param;
    NotifyParent(hwnd, change.hdr);
    MarkDirty(hwnd);
    return true;
  }

  size_t Count() const { return m_nodes.size(); }

  TreeHit HitTest(Hwnd, Point point) const {
    TreeHit hit;
    std::vector<VisibleRow> rows = Visible();
    // The row under the point: with rows 17 high, m_top 3 and y 40, it is 3 + 2 = 5. Negative y is
    // caught first, because division rounds towards zero and -5 / 17 would hit the top row.
    int index = point.y < 0 ? -1 : m_top + point.y / RowHeight();
    if (index < 0 || index >= static_cast<int>(rows.size()) || point.x < 0) {
      return hit;
    }
    const VisibleRow& row = rows[index];
    const Node& node = m_nodes.at(row.item);
    // Where the icon or text begins. At depth 2 with lines at the root and an indent of 19 this is
    // 57, and the button takes x from 38 to 56. Without lines at the root, a top-level item starts
    // at 0 and has no room for a button.
    int textLeft = (row.depth + (LinesAtRoot() ? 1 : 0)) * Indent();
    hit.item = row.item;
    if (point.x < textLeft) {
      bool onButton = point.x >= textLeft - Indent() && ShowsButton(node);
      hit.flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (m_images != HImageList::None && point.x < textLeft + ScaleForDpi(18)) {
      hit.flags = TVHT_ONITEMICON;
    } else {
      // Has no right edge: a point beyond the end of the text still counts as the label.
      hit.flags = TVHT_ONITEMLABEL;
    }
    return hit;
  }

  HImageList SetImageList(HImageList list) { return std::exchange(m_images, list); }

 private:
  static int RowHeight() { return ScaleForDpi(17); }
  static int Indent() { return ScaleForDpi(19); }
  bool LinesAtRoot() const { return (style() & TVS_LINESATROOT) != 0; }
  bool ShowsButton(const Node& node) const {
    // The hasChildren flag alone is enough, which lets a parent insert the children only when it
    // hears TVN_ITEMEXPANDING.
    return (style() & TVS_HASBUTTONS) != 0 && (node.info.hasChildren || !node.children.empty());
  }

  // An unknown handle throws, so callers check the item or parent first. The reference ends with
  // the node that holds the list.
  std::vector<HTreeItem>& Children(HTreeItem parent) {
    return parent == HTreeItem::None ? m_roots : m_nodes.at(parent).children;
  }

  // Erases the item and everything below it, children first, and clears the caret if it was among
  // them. It does not touch the list that names the item; Delete does that.
  void Forget(HTreeItem item) {
    std::vector<HTreeItem> children = m_nodes.at(item).children;
    for (HTreeItem child : children) {
      Forget(child);
    }
    if (m_caret == item) {
      m_caret = HTreeItem::None;
    }
    m_nodes.erase(item);
  }

  void AddVisible(const std::vector<HTreeItem>& items, int depth,
                  std::vector<VisibleRow>& rows) const {
    for (HTreeItem item : items) {
      rows.push_back(VisibleRow{item, depth});
      const Node& node = m_nodes.at(item);
      // A collapsed item is listed but nothing below it is. Items further down keep their own
      // flags, so they reappear as they were when it is opened again.
      if (node.info.expanded) {
        AddVisible(node.children, depth + 1, rows);
      }
    }
  }

  std::vector<VisibleRow> Visible() const {
    std::vector<VisibleRow> rows;
    AddVisible(m_roots, 0, rows);
    return rows;
  }

  // What a finger does: the parent hears of it first and may refuse.
  void ExpandByUser(Hwnd hwnd, HTreeItem item, uint32_t action) {
    Node* node = Find(item);
    if (node == nullptr) {
      return;
    }
    bool expand = action == TVE_TOGGLE ? !node->info.expanded : action == TVE_EXPAND;
    // Already in the wanted state: the parent hears nothing.
    if (expand == node->info.expanded) {
      return;
    }
    NmTreeView change;
    change.hdr.code = TVN_ITEMEXPANDING;
    change.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    change.item = item;
    change.itemParam = node->info.param;
    // A nonzero answer refuses the change, and the item stays as it was.
    if (NotifyParent(hwnd, change.hdr) != 0) {
      return;
    }
    // The parent may have changed the tree meanwhile.
    node = Find(item);
    // The item may have been deleted, so the earlier pointer must not be used after the
    // notification.
    if (node == nullptr) {
      return;
    }
    node->info.expanded = expand;
    // The same record is sent again with a new code; this time the answer is ignored because the
    // change is already made.
    change.hdr.code = TVN_ITEMEXPANDED;
    NotifyParent(hwnd, change.hdr);
    MarkDirty(hwnd);
  }

  std::map<HTreeItem, Node> m_nodes;
  std::vector<HTreeItem> m_roots;
  HTreeItem m_caret = HTreeItem::None;
  HImageList m_images = HImageList::None;
  uint64_t m_next = 1;
  // The first row shown, counted in visible rows and not in items.
  int m_top = 0;
};

}  // namespace

// TreeView is local to this file, so others get the control through its base class.
std::shared_ptr<Control> MakeTreeView(uint32_t style) {
  return std::make_shared<TreeView>(style);
}

}  // namespace platform::emulated

namespace platform {

using emulated::TreeView;
using emulated::WithControl;

// Like the functions below, this runs on the tree's owner thread and waits. If the window is not a
// tree of this process, the fallback is returned, here None, which is also the answer for an
// unknown parent.
HTreeItem TreeViewInsertItem(Hwnd tree, const TreeInsert& insert) {
  return WithControl<TreeView>(tree, HTreeItem::None,
                               [&](TreeView& view) { return view.Insert(insert); });
}

bool TreeViewDeleteItem(Hwnd tree, HTreeItem item) {
  return WithControl<TreeView>(tree, false,
                               [&](TreeView& view) { return view.Delete(tree, item); });
}

std::optional<TreeItemInfo> TreeViewGetItem(Hwnd tree, HTreeItem item) {
  return WithControl<TreeView>(tree, std::optional<TreeItemInfo>(),
                               [&](TreeView& view) -> std::optional<TreeItemInfo> {
                                 auto* node = view.Find(item);
                                 // The caller gets a copy made on the owner thread, which later
                                 // changes to the tree do not affect.
                                 return node ? std::optional(node->info) : std::nullopt;
                               });
}

bool TreeViewSetText(Hwnd tree, HTreeItem item, std::u16string_view text) {
  return WithControl<TreeView>(tree, false, [&](TreeView& view) {
    auto* node = view.Find(item);
    // The comma expression assigns and then yields true; it is reached only if the item exists.
    return node != nullptr && (node->info.text = std::u16string(text), true);
  });
}

bool TreeViewSetImages(Hwnd tree, HTreeItem item, int image, int selectedImage) {
  return WithControl<TreeView>(tree, false, [&](TreeView& view) {
    auto* node = view.Find(item);
    if (node == nullptr) {
      return false;
    }
    node->info.image = image;
    node->info.selectedImage = selectedImage;
    return true;
  });
}

bool TreeViewSetHasChildren(Hwnd tree, HTreeItem item, bool hasChildren) {
  return WithControl<TreeView>(tree, false, [&](TreeView& view) {
    auto* node = view.Find(item);
    return node != nullptr && (node->info.hasChildren = hasChildren, true);
  });
}

// The parent is neither asked nor told, unlike when the user expands an item.
bool TreeViewExpand(Hwnd tree, HTreeItem item, uint32_t action) {
  return WithControl<TreeView>(tree, false,
                               [&](TreeView& view) { return view.Expand(item, action); });
}

HTreeItem TreeViewGetNextItem(Hwnd tree, HTreeItem item, TreeNext which) {
  return WithControl<TreeView>(tree, HTreeItem::None,
                               [&](TreeView& view) { return view.Next(item, which); });
}

// The parent does get TVN_SELCHANGED here if the selection changes, before this returns.
bool TreeViewSelectItem(Hwnd tree, HTreeItem item) {
  return WithControl<TreeView>(tree, false,
                               [&](TreeView& view) { return view.Select(tree, item); });
}

// Counts items hidden under collapsed parents too.
size_t TreeViewGetCount(Hwnd tree) {
  return WithControl<TreeView>(tree, size_t{0}, [](TreeView& view) { return view.Count(); });
}

TreeHit TreeViewHitTest(Hwnd tree, Point point) {
  return WithControl<TreeView>(tree, TreeHit{},
                               [&](TreeView& view) { return view.HitTest(tree, point); });
}

// Returns the list used before. None can mean that there was none or that the window is not a
// tree.
HImageList TreeViewSetImageList(Hwnd tree, HImageList list) {
  return WithControl<TreeView>(tree, HImageList::None,
                               [&](TreeView& view) { return view.SetImageList(list); });
}

}  // namespace platform
