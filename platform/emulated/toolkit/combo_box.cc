// "COMBOBOX": a drop-down list, or a drop-down with an edit field. Its list
// opens below the field over whatever lies there.
#include <algorithm>

#include "platform/controls.h"
#include "platform/emulated/toolkit/control_base.h"
#include "platform/emulated/toolkit/controls_internal.h"
#include "platform/text.h"

namespace platform::emulated {

namespace {

// Keeps the entries, the selected index, the first row the open list shows and whether it is open;
// the field's text lives in the base class. Messages from the program and input from the user end
// in the same private methods. The difference lies in the notification: Select changes the
// selection silently, while Choose, used for taps and keys, also tells the parent.
class ComboBox : public TextControl {
 public:
  using TextControl::TextControl;

  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override {
    // Many messages carry an entry index in wParam; the signed casts bring back a -1 that was sent
    // as an unsigned value.
    int index = static_cast<int>(static_cast<int64_t>(wParam));
    switch (message) {
      case CB_ADDSTRING:
        return Add(hwnd, TextParam(lParam));
      case CB_INSERTSTRING:
        return Insert(hwnd, index, TextParam(lParam));
      case CB_DELETESTRING:
        return Delete(hwnd, index);
      case CB_RESETCONTENT:
        m_items.clear();
        m_selected = -1;
        m_top = 0;
        // Clears the text with or without an edit field, unlike deleting the selected entry, which
        // leaves an edit field's text alone.
        SetText(hwnd, u"");
        return 0;
      case CB_GETCOUNT:
        return static_cast<LResult>(m_items.size());
      case CB_GETCURSEL:
        return m_selected;
      case CB_SETCURSEL:
        return Select(hwnd, index);
      case CB_GETLBTEXT:
        // The size passed on is the entry's own length plus the terminator, not that of the
        // caller's buffer, so the caller must first size the buffer by CB_GETLBTEXTLEN.
        return Valid(index) ? CopyToBuffer(m_items[index], m_items[index].size() + 1, lParam)
                            : CB_ERR;
      case CB_GETLBTEXTLEN:
        return Valid(index) ? static_cast<LResult>(m_items[index].size()) : CB_ERR;
      case CB_FINDSTRING:
        return Find(index, TextParam(lParam), Match::Prefix);
      case CB_FINDSTRINGEXACT:
        return Find(index, TextParam(lParam), Match::Whole);
      case CB_SELECTSTRING: {
        int found = Find(index, TextParam(lParam), Match::Prefix);
        return found == CB_ERR ? CB_ERR : Select(hwnd, found);
      }
      case CB_SHOWDROPDOWN:
        wParam != 0 ? Open(hwnd) : ClosePopup(hwnd);
        return 1;
      case CB_GETDROPPEDSTATE:
        return m_dropped ? 1 : 0;
      case WM_SETFOCUS:
        NotifyParentCommand(hwnd, CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        // Closing first means that the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
        ClosePopup(hwnd);
        NotifyParentCommand(hwnd, CBN_KILLFOCUS);
        return 0;
      default:
        return TextControl::Handle(hwnd, message, wParam, lParam);
    }
  }

  void Tap(Hwnd hwnd, Point client, uint32_t, TapKind) override {
    if (m_dropped) {
      ClosePopup(hwnd);
      return;
    }
    Rect rect = GetClientRect(hwnd);
    // The arrow is a square at the right end, as wide as the field is high: with a width of 100
    // and a field of 20, it starts at x = 80.
    bool onArrow = client.x >= rect.right - FieldHeight(hwnd);
    if (HasEdit() && !onArrow) {
      return;  // the edit part takes the focus only
    }
    Open(hwnd);
  }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    if (virtualKey == VK_DOWN || virtualKey == VK_UP) {
      // With nothing selected (-1), Down gives 0 and picks the first entry, while Up gives -2 and
      // is ignored. The ends don't wrap.
      int next = m_selected + (virtualKey == VK_DOWN ? 1 : -1);
      if (Valid(next)) {
        Choose(hwnd, next);
      }
    } else if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE) {
      ClosePopup(hwnd);
    } else if (virtualKey == VK_BACK && HasEdit()) {
      Char(hwnd, u'\b');
    }
  }

  void Char(Hwnd hwnd, char16_t c) override {
    // Find begins after the selection and comes to the selected entry last, so pressing a letter
    // repeatedly cycles through its matches. A sole match is chosen again, and the parent is
    // notified again.
    if (!HasEdit()) {
      // A letter picks the next entry that starts with it.
      int found = Find(m_selected, std::u16string_view(&c, 1), Match::Prefix);
      if (found != CB_ERR) {
        Choose(hwnd, found);
      }
      return;
    }
    std::u16string next = text();
    if (c == u'\b') {
      if (next.empty()) {
        return;
      }
      next.pop_back();
    } else if (c < 0x20) {
      return;
    } else {
      next.push_back(c);
    }
    SetText(hwnd, next);
    // Typed text no longer stands for an entry, even if it happens to equal one.
    m_selected = -1;
    NotifyParentCommand(hwnd, CBN_EDITCHANGE);
  }

  bool Hits(Hwnd hwnd, Point screen) const override {
    if ((style() & 0x3) == CBS_SIMPLE) {
      return true;
    }
    // The window's height includes the room for the list, so while that is closed only the field's
    // strip at the top takes hits.
    return m_dropped || screen.y < GetScreenRect(hwnd).top + FieldHeight(hwnd);
  }

  std::optional<Rect> PopupRect(Hwnd hwnd) const override {
    if (!m_dropped) {
      return std::nullopt;
    }
    Rect screen = GetScreenRect(hwnd);
    int top = screen.top + FieldHeight(hwnd);
    // The popup shrinks to its entries but keeps at least one row: with room for 5, 3 entries give
    // 3 rows and an empty list gives 1.
    int rows = std::max(1, std::min(VisibleRows(hwnd), static_cast<int>(m_items.size())));
    return Rect{screen.left, top, screen.right, top + rows * ItemHeight()};
  }

  void TapPopup(Hwnd hwnd, Point screen) override {
    std::optional<Rect> popup = PopupRect(hwnd);
    // Needs an open list, as PopupRect is empty otherwise. With m_top at 4 and rows of 18, a tap
    // 40 below the top falls in row 2 and picks entry 6.
    int index = m_top + (screen.y - popup->top) / ItemHeight();
    if (!Valid(index)) {
      ClosePopup(hwnd);
      return;
    }
    // Choosing before closing gives the parent CBN_SELCHANGE ahead of CBN_CLOSEUP.
    Choose(hwnd, index);
    ClosePopup(hwnd);
  }

  void ClosePopup(Hwnd hwnd) override {
    // The check lets callers close without asking first, and the parent hears of it once per
    // opening.
    if (m_dropped) {
      m_dropped = false;
      MarkDirty(hwnd);
      NotifyParentCommand(hwnd, CBN_CLOSEUP);
    }
  }

  uint32_t ColourMessage() const override {
    return HasEdit() ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
  }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    snapshot.selected = m_selected;
    snapshot.dropped = m_dropped;
    for (size_t i = 0; i < m_items.size(); ++i) {
      ControlItemState item;
      item.texts.push_back(m_items[i]);
      item.selected = static_cast<int>(i) == m_selected;
      snapshot.items.push_back(std::move(item));
    }
    if (m_dropped) {
      snapshot.selectionMark = m_top;  // the first entry the open list shows
      snapshot.topIndex = m_top;
      snapshot.popup = PopupRect(hwnd);
    }
    snapshot.rowHeight = ItemHeight();
    snapshot.fieldHeight = (style() & 0x3) == CBS_SIMPLE ? 0 : FieldHeight(hwnd);
    if (HasEdit()) {
      // Its edit part types at the end of the text, where the caret stays.
      snapshot.caret = snapshot.anchor = static_cast<int>(text().size());
    }
  }

  void Scroll(Hwnd hwnd, int rows) override {
    if (m_dropped) {
      // The highest first row that still fills the list: 10 entries with 4 visible give 6, and a
      // list that fits gives 0, so it can't scroll.
      int last = std::max(0, static_cast<int>(m_items.size()) - VisibleRows(hwnd));
      m_top = std::clamp(m_top + rows, 0, last);
    }
  }

 private:
  enum class Match { Prefix, Whole };

  // The low two bits of the style hold the kind of combo box, so they are compared as a number and
  // not tested as flags.
  bool HasEdit() const { return (style() & 0x3) == CBS_DROPDOWN; }
  bool Sorted() const { return (style() & CBS_SORT) != 0; }
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }
  static int ItemHeight() { return ScaleForDpi(18); }
  static int FieldHeight(Hwnd hwnd) {
    Rect rect = GetClientRect(hwnd);
    return std::min(rect.bottom, ScaleForDpi(20));
  }
  // The list takes the height the combo box was made with, below its field.
  static int VisibleRows(Hwnd hwnd) {
    // At a scale of one, a window 110 high leaves 90 below its field of 20, which makes 5 rows of
    // 18.
    return std::max(1, (GetClientRect(hwnd).bottom - FieldHeight(hwnd)) / ItemHeight());
  }

  int Add(Hwnd hwnd, std::u16string_view item) {
    int index = static_cast<int>(m_items.size());
    if (Sorted()) {
      // upper_bound places an entry after those equal to it, so equal entries keep the order in
      // which they were added. The binary search relies on the list already being in this order.
      auto at = std::upper_bound(m_items.begin(), m_items.end(), item,
                                 [](std::u16string_view a, const std::u16string& b) {
                                   return CompareIgnoringCase(a, b) < 0;
                                 });
      index = static_cast<int>(at - m_items.begin());
    }
    return Insert(hwnd, index, item);
  }

  int Insert(Hwnd hwnd, int index, std::u16string_view item) {
    // An index outside the list, -1 included, appends.
    if (index < 0 || index > static_cast<int>(m_items.size())) {
      index = static_cast<int>(m_items.size());
    }
    m_items.insert(m_items.begin() + index, std::u16string(item));
    // Keeps the selection on the same entry: with 2 selected, inserting at 1 or 2 moves it to 3,
    // and inserting at 3 leaves it. No selection (-1) stays below any index.
    if (m_selected >= index) {
      ++m_selected;
    }
    MarkDirty(hwnd);
    return index;
  }

  LResult Delete(Hwnd hwnd, int index) {
    if (!Valid(index)) {
      return CB_ERR;
    }
    m_items.erase(m_items.begin() + index);
    // Deleting the selected entry leaves nothing selected; deleting one above it moves the index
    // down with its entry, so 3 becomes 2.
    if (m_selected == index) {
      m_selected = -1;
      if (!HasEdit()) {
        SetText(hwnd, u"");
      }
    } else if (m_selected > index) {
      --m_selected;
    }
    MarkDirty(hwnd);
    return static_cast<LResult>(m_items.size());
  }

  LResult Select(Hwnd hwnd, int index) {
    // An index that names no entry clears the selection, and -1 is the ordinary way to ask for
    // that. An edit field keeps its text.
    if (!Valid(index)) {
      m_selected = -1;
      if (!HasEdit()) {
        SetText(hwnd, u"");
      }
      return index == -1 ? -1 : CB_ERR;
    }
    m_selected = index;
    SetText(hwnd, m_items[index]);
    ScrollTo(hwnd, index);
    return index;
  }

  // A choice of the user: selects and tells the parent.
  void Choose(Hwnd hwnd, int index) {
    Select(hwnd, index);
    NotifyParentCommand(hwnd, CBN_SELCHANGE);
  }

  int Find(int start, std::u16string_view wanted, Match match) const {
    int count = static_cast<int>(m_items.size());
    // The search starts after the given entry and wraps round to it last: with 4 entries and start
    // 2, the order is 3, 0, 1, 2. A start outside the list, such as -1, begins at 0. In an empty
    // list the loop doesn't run, so the remainder never divides by zero.
    int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
      int index = (first + step) % count;
      const std::u16string& item = m_items[index];
      bool found = match == Match::Whole ? EqualIgnoringCase(item, wanted)
                                         : StartsIgnoringCase(item, wanted);
      if (found) {
        return index;
      }
    }
    return CB_ERR;
  }

  void Open(Hwnd hwnd) {
    if (m_dropped) {
      return;
    }
    // The parent is told first, so that entries it adds in response are there before the scroll
    // position is worked out.
    NotifyParentCommand(hwnd, CBN_DROPDOWN);
    m_dropped = true;
    ScrollTo(hwnd, std::max(m_selected, 0));
    MarkDirty(hwnd);
  }

  // Moves the list no further than needed: with 5 rows from 0, entry 7 sets the first row to 3,
  // while an entry already in view changes nothing.
  void ScrollTo(Hwnd hwnd, int index) {
    int rows = VisibleRows(hwnd);
    if (index < m_top) {
      m_top = index;
    } else if (index >= m_top + rows) {
      m_top = index - rows + 1;
    }
  }

  std::vector<std::u16string> m_items;
  // An index into m_items, or -1 for none; inserting and deleting must adjust it.
  int m_selected = -1;
  int m_top = 0;
  bool m_dropped = false;
};

}  // namespace

std::shared_ptr<Control> MakeComboBox(uint32_t style) {
  return std::make_shared<ComboBox>(style);
}

}  // namespace platform::emulated

namespace platform {

namespace {

LResult SendText(Hwnd combo, uint32_t message, WParam wParam, std::u16string_view text) {
  // The message carries a bare pointer, so the text needs a terminator, which a view may lack. The
  // copy lives until SendMessage returns.
  std::u16string copy(text);
  return SendMessage(combo, message, wParam, reinterpret_cast<LParam>(copy.c_str()));
}

// Widening the signed value first keeps -1 intact, so the control can read it back as -1.
WParam Index(int index) {
  return static_cast<WParam>(static_cast<int64_t>(index));
}

}  // namespace

// Returns where the entry landed, which in a sorted combo box need not be the end.
int ComboBoxAddString(Hwnd combo, std::u16string_view text) {
  return static_cast<int>(SendText(combo, CB_ADDSTRING, 0, text));
}

int ComboBoxInsertString(Hwnd combo, int index, std::u16string_view text) {
  return static_cast<int>(SendText(combo, CB_INSERTSTRING, Index(index), text));
}

int ComboBoxDeleteString(Hwnd combo, int index) {
  return static_cast<int>(SendMessage(combo, CB_DELETESTRING, Index(index), 0));
}

void ComboBoxResetContent(Hwnd combo) {
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
}

int ComboBoxGetCount(Hwnd combo) {
  return static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
}

int ComboBoxGetCurSel(Hwnd combo) {
  return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
}

int ComboBoxSetCurSel(Hwnd combo, int index) {
  return static_cast<int>(SendMessage(combo, CB_SETCURSEL, Index(index), 0));
}

std::u16string ComboBoxGetLBText(Hwnd combo, int index) {
  LResult length = SendMessage(combo, CB_GETLBTEXTLEN, Index(index), 0);
  // A negative length means that there is no such entry, and the caller gets an empty string, just
  // as for an entry without text.
  if (length < 0) {
    return {};
  }
  // One character more than the length leaves room for the terminator; the resize below cuts it
  // off again, or empties the text if the copy failed.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LResult copied =
      SendMessage(combo, CB_GETLBTEXT, Index(index), reinterpret_cast<LParam>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
  return text;
}

int ComboBoxFindString(Hwnd combo, int start, std::u16string_view prefix) {
  return static_cast<int>(SendText(combo, CB_FINDSTRING, Index(start), prefix));
}

int ComboBoxFindStringExact(Hwnd combo, int start, std::u16string_view text) {
  return static_cast<int>(SendText(combo, CB_FINDSTRINGEXACT, Index(start), text));
}

// Selects the first match after start without a CBN_SELCHANGE to the parent, and returns its index
// or CB_ERR.
int ComboBoxSelectString(Hwnd combo, int start, std::u16string_view prefix) {
  return static_cast<int>(SendText(combo, CB_SELECTSTRING, Index(start), prefix));
}

void ComboBoxShowDropdown(Hwnd combo, bool show) {
  SendMessage(combo, CB_SHOWDROPDOWN, show ? 1 : 0, 0);
}

bool ComboBoxGetDroppedState(Hwnd combo) {
  return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace platform
