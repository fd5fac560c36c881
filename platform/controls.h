// The device's standard controls, made with CreateWindow from their class
// names and numeric styles: static texts, buttons, edit fields, combo boxes,
// list views, date-and-time pickers and tree views. Each keeps its whole
// state; the functions here reach it on the control's own thread. Controls
// tell their parent about changes with WM_COMMAND (notification code in the
// high word of wParam, control handle in lParam) or WM_NOTIFY.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace platform {

inline constexpr std::u16string_view kStaticClass = u"Static";
inline constexpr std::u16string_view kButtonClass = u"Button";
inline constexpr std::u16string_view kEditClass = u"Edit";
inline constexpr std::u16string_view kComboBoxClass = u"COMBOBOX";
inline constexpr std::u16string_view kListViewClass = u"SysListView32";
inline constexpr std::u16string_view kDateTimePickClass = u"SysDateTimePick32";
inline constexpr std::u16string_view kTreeViewClass = u"SysTreeView32";

// Common-control classes; the date classes must be registered before a
// date-and-time picker can be made.
inline constexpr uint32_t ICC_LISTVIEW_CLASSES = 0x001;
inline constexpr uint32_t ICC_TREEVIEW_CLASSES = 0x002;
inline constexpr uint32_t ICC_DATE_CLASSES = 0x100;
bool InitCommonControlsEx(uint32_t classes);

// Styles.
inline constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2;
inline constexpr uint32_t BS_PUSHBUTTON = 0x0, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                          BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9,
                          BS_TYPEMASK = 0xF, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000;
inline constexpr uint32_t ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20,
                          ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800, ES_NUMBER = 0x2000;
inline constexpr uint32_t CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3,
                          CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100;
inline constexpr uint32_t LVS_REPORT = 0x1, LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8,
                          LVS_EDITLABELS = 0x200, LVS_NOCOLUMNHEADER = 0x4000,
                          LVS_NOSORTHEADER = 0x8000;
inline constexpr uint32_t TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4;
inline constexpr uint32_t DTS_UPDOWN = 0x1, DTS_TIMEFORMAT = 0x9;

// Messages answered by the controls (pointer parameters are valid in the
// control's own process only).
inline constexpr uint32_t BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_CLICK = 0xF5;
inline constexpr uint32_t EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9, EM_LIMITTEXT = 0xC5;
inline constexpr uint32_t CB_ADDSTRING = 0x143, CB_DELETESTRING = 0x144, CB_GETCOUNT = 0x146,
                          CB_GETCURSEL = 0x147, CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149,
                          CB_INSERTSTRING = 0x14A, CB_RESETCONTENT = 0x14B, CB_FINDSTRING = 0x14C,
                          CB_SELECTSTRING = 0x14D, CB_SETCURSEL = 0x14E, CB_SHOWDROPDOWN = 0x14F,
                          CB_GETDROPPEDSTATE = 0x157, CB_FINDSTRINGEXACT = 0x158;
inline constexpr int64_t CB_ERR = -1;

// Check states.
inline constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1;

// WM_COMMAND notification codes.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t CBN_SELCHANGE = 1, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
                          CBN_EDITCHANGE = 5, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8;
inline constexpr uint16_t EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300,
                          EN_MAXTEXT = 0x501;

// WM_NOTIFY codes.
inline constexpr int32_t NM_CLICK = -2, NM_DBLCLK = -3;
inline constexpr int32_t LVN_ITEMCHANGED = -101, LVN_BEGINLABELEDIT = -175, LVN_ENDLABELEDIT = -176;
inline constexpr int32_t TVN_SELCHANGED = -451, TVN_ITEMEXPANDING = -454, TVN_ITEMEXPANDED = -455;
inline constexpr int32_t DTN_DATETIMECHANGE = -759;

// The header every WM_NOTIFY lParam points to.
struct NmHdr {
  Hwnd hwndFrom = Hwnd::None;
  uint64_t idFrom = 0;
  int32_t code = 0;
};
// The header of a WM_NOTIFY message (lParam).
inline const NmHdr& NotifyHeader(LParam lParam) {
  return *reinterpret_cast<const NmHdr*>(lParam);
}

// --- Buttons and edit fields ---

int ButtonGetCheck(Hwnd button);
void ButtonSetCheck(Hwnd button, int check);
// The text limit of an edit field (0: the largest); longer text is cut.
void EditLimitText(Hwnd edit, size_t limit);
bool EditGetModify(Hwnd edit);
void EditSetModify(Hwnd edit, bool modified);

// --- Combo boxes (positions from 0; CB_ERR when there is none) ---

int ComboBoxAddString(Hwnd combo, std::u16string_view text);
int ComboBoxInsertString(Hwnd combo, int index, std::u16string_view text);
int ComboBoxDeleteString(Hwnd combo, int index);
void ComboBoxResetContent(Hwnd combo);
int ComboBoxGetCount(Hwnd combo);
int ComboBoxGetCurSel(Hwnd combo);
int ComboBoxSetCurSel(Hwnd combo, int index);
std::u16string ComboBoxGetLBText(Hwnd combo, int index);
// The first item after start (-1: from the top) that begins with prefix,
// ignoring case; FindStringExact needs the whole text.
int ComboBoxFindString(Hwnd combo, int start, std::u16string_view prefix);
int ComboBoxFindStringExact(Hwnd combo, int start, std::u16string_view text);
int ComboBoxSelectString(Hwnd combo, int start, std::u16string_view prefix);
void ComboBoxShowDropdown(Hwnd combo, bool show);
bool ComboBoxGetDroppedState(Hwnd combo);

// --- List views (report view) ---

inline constexpr uint32_t LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;
inline constexpr uint32_t LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;

// NM_CLICK and NM_DBLCLK of a list view.
struct NmItemActivate {
  NmHdr hdr;
  int item = -1;
  int subItem = 0;
  Point point;
  uint32_t keyFlags = 0;
};
// LVN_ITEMCHANGED.
struct NmListView {
  NmHdr hdr;
  int item = -1;
  int subItem = 0;
  uint32_t newState = 0;
  uint32_t oldState = 0;
};
// LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT: text is null when editing was
// cancelled. A handler of the end returns nonzero to keep the new text.
struct NmLvDispInfo {
  NmHdr hdr;
  int item = -1;
  const char16_t* text = nullptr;
};

int ListViewInsertColumn(Hwnd list, int index, std::u16string_view text, int width);
int ListViewGetColumnWidth(Hwnd list, int column);
bool ListViewSetColumnWidth(Hwnd list, int column, int width);
// The position the row got, -1 on failure; index past the end appends.
int ListViewInsertItem(Hwnd list, int index, std::u16string_view text);
bool ListViewSetItemText(Hwnd list, int item, int subItem, std::u16string_view text);
std::u16string ListViewGetItemText(Hwnd list, int item, int subItem);
int ListViewGetItemCount(Hwnd list);
bool ListViewDeleteItem(Hwnd list, int item);
bool ListViewDeleteAllItems(Hwnd list);
// item -1: every row.
bool ListViewSetItemState(Hwnd list, int item, uint32_t state, uint32_t mask);
uint32_t ListViewGetItemState(Hwnd list, int item, uint32_t mask);
// The next row after start (-1: from the top) with the flags.
int ListViewGetNextItem(Hwnd list, int start, uint32_t flags);
int ListViewGetSelectedCount(Hwnd list);
int ListViewGetSelectionMark(Hwnd list);
int ListViewSetSelectionMark(Hwnd list, int item);
// Starts editing a row's label; typed text goes into it until Return, a
// tap elsewhere or Escape.
bool ListViewEditLabel(Hwnd list, int item);

// --- Date-and-time pickers ---

inline constexpr uint32_t GDT_VALID = 0;
// DTN_DATETIMECHANGE.
struct NmDateTimeChange {
  NmHdr hdr;
  uint32_t flags = GDT_VALID;
  SystemTime time;
};

// Only "HH:mm" style formats of hours, minutes and seconds are shown.
bool DateTimeSetFormat(Hwnd picker, std::u16string_view format);
std::optional<SystemTime> DateTimeGetSystemTime(Hwnd picker);
bool DateTimeSetSystemTime(Hwnd picker, const SystemTime& time);

// --- Tree views ---

enum class HTreeItem : uint64_t {
  None = 0,
  Root = 0xFFFF0000,
  First = 0xFFFF0001,
  Last = 0xFFFF0002,
  Sort = 0xFFFF0003,
};
enum class HImageList : uint64_t { None = 0 };

inline constexpr uint32_t TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3;
inline constexpr uint32_t TVHT_NOWHERE = 0x1, TVHT_ONITEMICON = 0x2, TVHT_ONITEMLABEL = 0x4,
                          TVHT_ONITEMINDENT = 0x8, TVHT_ONITEMBUTTON = 0x10;

struct TreeInsert {
  HTreeItem parent = HTreeItem::Root;
  HTreeItem after = HTreeItem::Last;  // First, Last, Sort or a sibling
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  bool hasChildren = false;  // shows an expand button without children
  LParam param = 0;
};

struct TreeItemInfo {
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  bool hasChildren = false;
  bool expanded = false;
  LParam param = 0;
};

// TVN_ITEMEXPANDING, TVN_ITEMEXPANDED and TVN_SELCHANGED. A handler of
// TVN_ITEMEXPANDING returns nonzero to refuse.
struct NmTreeView {
  NmHdr hdr;
  uint32_t action = 0;
  HTreeItem item = HTreeItem::None;
  LParam itemParam = 0;
};

struct TreeHit {
  HTreeItem item = HTreeItem::None;
  uint32_t flags = TVHT_NOWHERE;
};

enum class TreeNext { Root, Next, Previous, Parent, Child, Caret };

HTreeItem TreeViewInsertItem(Hwnd tree, const TreeInsert& insert);
// Root deletes every item.
bool TreeViewDeleteItem(Hwnd tree, HTreeItem item);
std::optional<TreeItemInfo> TreeViewGetItem(Hwnd tree, HTreeItem item);
bool TreeViewSetText(Hwnd tree, HTreeItem item, std::u16string_view text);
bool TreeViewSetImages(Hwnd tree, HTreeItem item, int image, int selectedImage);
bool TreeViewSetHasChildren(Hwnd tree, HTreeItem item, bool hasChildren);
// As TVM_EXPAND: no notifications.
bool TreeViewExpand(Hwnd tree, HTreeItem item, uint32_t action);
HTreeItem TreeViewGetNextItem(Hwnd tree, HTreeItem item, TreeNext which);
bool TreeViewSelectItem(Hwnd tree, HTreeItem item);
size_t TreeViewGetCount(Hwnd tree);
// point in the tree's client coordinates.
TreeHit TreeViewHitTest(Hwnd tree, Point point);
// The previous list; the tree does not own it.
HImageList TreeViewSetImageList(Hwnd tree, HImageList list);

}  // namespace platform
