// "SysListView32" in report view: columns, rows of subitem texts, multiple
// selection, the selection mark and editing of a row's label.
#include <algorithm>

#include "platform/controls.h"
#include "platform/emulated/toolkit/control_base.h"
#include "platform/emulated/toolkit/controls_internal.h"

namespace platform::emulated {

namespace {

// Holds as many texts as were set, which may be fewer than there are columns; state combines LVIS_
// bits.
struct Row {
  std::vector<std::u16string> texts;
  uint32_t state = 0;
};

struct Column {
  std::u16string text;
  int width = 0;
};

// Rows carry their own selection and focus bits, while the mark and the edited row are indexes,
// which insertion and deletion must shift. State changes go through ChangeStates so that the
// parent hears of each one.
class ListView : public TextControl {
 public:
  using TextControl::TextControl;

  void Tap(Hwnd hwnd, Point client, uint32_t keyFlags, TapKind kind) override {
    // Read before EndEdit resets m_editing: a tap that ends an edit must not open a new one
    // further down.
    bool wasEditing = m_editing >= 0;
    // Ending the edit notifies the parent, which may change the rows, so the row and the row count
    // are worked out only afterwards.
    EndEdit(hwnd, Commit::Yes);
    int row = RowAt(hwnd, client.y);
    int rowCount = static_cast<int>(m_rows.size());
    // RowAt gives -1 for the header, so this return must come before m_rows is indexed. A header
    // tap ends an edit but sends no click.
    if (client.y < HeaderHeight()) {
      return;
    }
    // Below the last row: selection is cleared unless control is held, the focused bit stays where
    // it was, and the click reports item -1.
    if (row >= rowCount) {
      row = -1;
      if ((keyFlags & MK_CONTROL) == 0) {
        ChangeStates(hwnd, [](int, uint32_t state) { return state & ~LVIS_SELECTED; });
      }
    } else if ((keyFlags & MK_CONTROL) != 0 && (style() & LVS_SINGLESEL) == 0) {
      // Control toggles the tapped row and moves the focus to it, leaving the selection of other
      // rows alone. In a single-selection list control has no effect and the branch below runs.
      ChangeStates(hwnd, [row](int index, uint32_t state) {
        if (index != row) {
          return state & ~LVIS_FOCUSED;
        }
        return (state ^ LVIS_SELECTED) | LVIS_FOCUSED;
      });
      m_mark = row;
    } else {
      // Must be tested before ChangeStates, which makes it true for any tapped row. Only a second
      // single tap on the sole selected row opens the label, so the first tap just selects.
      bool alreadyChosen =
          m_rows[row].state == (LVIS_SELECTED | LVIS_FOCUSED) && SelectedCount() == 1;
      ChangeStates(hwnd, [row](int index, uint32_t) {
        return index == row ? LVIS_SELECTED | LVIS_FOCUSED : 0u;
      });
      m_mark = row;
      if (alreadyChosen && !wasEditing && kind == TapKind::Single &&
          (style() & LVS_EDITLABELS) != 0) {
        BeginEdit(hwnd, row);
      }
    }
    // Sent after the states have changed, so the parent's handler reads the new selection. A
    // double tap sends NM_CLICK first and then NM_DBLCLK with the same data.
    NmItemActivate activate;
    activate.hdr.code = NM_CLICK;
    activate.item = row;
    activate.subItem = ColumnAt(client.x);
    activate.point = client;
    activate.keyFlags = keyFlags;
    NotifyParent(hwnd, activate.hdr);
    if (kind == TapKind::Double) {
      activate.hdr.code = NM_DBLCLK;
      NotifyParent(hwnd, activate.hdr);
    }
  }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    // During an edit Return commits, Escape cancels and Backspace deletes; other keys are
    // swallowed, so arrows cannot move the focus away from the edited row.
    if (m_editing >= 0) {
      if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE) {
        EndEdit(hwnd, virtualKey == VK_RETURN ? Commit::Yes : Commit::No);
      } else if (virtualKey == VK_BACK) {
        Char(hwnd, u'\b');
      }
      return;
    }
    if (virtualKey != VK_DOWN && virtualKey != VK_UP) {
      return;
    }
    int focused = NextItem(-1, LVNI_FOCUSED);
    // With no focused row either arrow goes to row 0. There is no wrapping: with 3 rows and row 2
    // focused, Down gives 3 and is ignored.
    int row = focused < 0 ? 0 : focused + (virtualKey == VK_DOWN ? 1 : -1);
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
      return;
    }
    ChangeStates(hwnd, [row](int index, uint32_t) {
      return index == row ? LVIS_SELECTED | LVIS_FOCUSED : 0u;
    });
    m_mark = row;
    ScrollTo(hwnd, row);
  }

  void Char(Hwnd hwnd, char16_t c) override {
    if (m_editing < 0) {
      return;
    }
    if (c == u'\b') {
      if (!m_editText.empty()) {
        m_editText.pop_back();
      }
    } else if (c == u'\r') {
      // Other control characters fall through both branches and are dropped, so they never reach
      // the label.
      EndEdit(hwnd, Commit::Yes);
    } else if (c >= 0x20) {
      m_editText.push_back(c);
    }
    MarkDirty(hwnd);
  }

  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override {
    // Leaving the list keeps the typed label, as a tap elsewhere in it does. No edit is left open
    // without the focus.
    if (message == WM_KILLFOCUS) {
      EndEdit(hwnd, Commit::Yes);
      return 0;
    }
    return TextControl::Handle(hwnd, message, wParam, lParam);
  }

  uint32_t ColourMessage() const override { return 0; }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    for (const Column& column : m_columns) {
      snapshot.columns.emplace_back(column.text, column.width);
    }
    for (const Row& row : m_rows) {
      ControlItemState item;
      item.texts = row.texts;
      item.selected = (row.state & LVIS_SELECTED) != 0;
      snapshot.items.push_back(std::move(item));
    }
    snapshot.selectionMark = m_mark;
    snapshot.selected = NextItem(-1, LVNI_FOCUSED);
    snapshot.topIndex = m_top;
    snapshot.rowHeight = RowHeight();
    snapshot.headerHeight = HeaderHeight();
    snapshot.editing = m_editing;
    // Overrides the text set by the base class, so this step must follow TextControl::Describe.
    if (m_editing >= 0) {
      snapshot.text = m_editText;
    }
  }

  int InsertColumn(int index, std::u16string_view text, int width) {
    // An index out of range is clamped, not refused: -1 inserts in front, a large one appends. The
    // result is the position really used.
    index = std::clamp(index, 0, static_cast<int>(m_columns.size()));
    m_columns.insert(m_columns.begin() + index, Column{std::u16string(text), width});
    return index;
  }

  int ColumnWidth(int column) const { return ValidColumn(column) ? m_columns[column].width : 0; }
  bool SetColumnWidth(int column, int width) {
    if (!ValidColumn(column)) {
      return false;
    }
    m_columns[column].width = width;
    return true;
  }

  int InsertItem(int index, std::u16string_view text) {
    index = std::clamp(index, 0, static_cast<int>(m_rows.size()));
    m_rows.insert(m_rows.begin() + index, Row{{std::u16string(text)}, 0});
    // Rows at or after the new one move down: with the mark on 2, an insert at 2 moves it to 3. A
    // value of -1 is below every index and stays.
    if (m_mark >= index) {
      ++m_mark;
    }
    if (m_editing >= index) {
      ++m_editing;
    }
    return index;
  }

  bool SetItemText(int item, int subItem, std::u16string_view text) {
    if (!Valid(item) || subItem < 0 || subItem > 255) {
      return false;
    }
    std::vector<std::u16string>& texts = m_rows[item].texts;
    // Fills the gap with empty texts: setting subitem 3 on a row with one text leaves four, of
    // which 1 and 2 are empty.
    if (static_cast<int>(texts.size()) <= subItem) {
      texts.resize(subItem + 1);
    }
    texts[subItem] = std::u16string(text);
    return true;
  }

  // A missing row or subitem reads as empty text, which the caller cannot tell from one set to
  // empty.
  std::u16string ItemText(int item, int subItem) const {
    if (!Valid(item) || subItem < 0 || subItem >= static_cast<int>(m_rows[item].texts.size())) {
      return {};
    }
    return m_rows[item].texts[subItem];
  }

  int Count() const { return static_cast<int>(m_rows.size()); }

  bool DeleteItem(Hwnd hwnd, int item) {
    if (!Valid(item)) {
      return false;
    }
    // Cancels before the row is erased, so that the parent is told while the index still names
    // this row.
    if (m_editing == item) {
      EndEdit(hwnd, Commit::No);
    }
    m_rows.erase(m_rows.begin() + item);
    // After deleting row 2, a mark on 2 becomes none, one on 3 becomes 2 and one on 1 stays.
    m_mark = m_mark == item ? -1 : (m_mark > item ? m_mark - 1 : m_mark);
    if (m_editing > item) {
      --m_editing;
    }
    return true;
  }

  bool DeleteAll(Hwnd hwnd) {
    EndEdit(hwnd, Commit::No);
    m_rows.clear();
    m_mark = -1;
    m_top = 0;
    return true;
  }

  // Changes only the bits in mask: with mask LVIS_SELECTED a focused row keeps its focus. Item -1
  // means every row; any other invalid index is refused.
  bool SetState(Hwnd hwnd, int item, uint32_t state, uint32_t mask) {
    if (item != -1 && !Valid(item)) {
      return false;
    }
    ChangeStates(hwnd, [&](int index, uint32_t old) {
      return item == -1 || index == item ? (old & ~mask) | (state & mask) : old;
    });
    return true;
  }

  uint32_t State(int item, uint32_t mask) const {
    return Valid(item) ? m_rows[item].state & mask : 0;
  }

  // Looks after start, so -1 scans from the first row and passing back the last result walks
  // through all matches. All given bits must be set; flags are compared straight with row states,
  // so the LVNI_ values used must equal their LVIS_ counterparts.
  int NextItem(int start, uint32_t flags) const {
    for (int index = std::max(start + 1, 0); index < Count(); ++index) {
      if ((m_rows[index].state & flags) == flags) {
        return index;
      }
    }
    return -1;
  }

  int SelectedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) {
      return (row.state & LVIS_SELECTED) != 0;
    }));
  }

  int Mark() const { return m_mark; }
  int SetMark(int item) { return std::exchange(m_mark, item); }

  bool BeginEdit(Hwnd hwnd, int item) {
    if (!Valid(item)) {
      return false;
    }
    // Only one label is edited at a time, so an earlier edit is committed first. The new one
    // starts only once the parent has agreed.
    EndEdit(hwnd, Commit::Yes);
    NmLvDispInfo info;
    info.hdr.code = LVN_BEGINLABELEDIT;
    info.item = item;
    std::u16string current = ItemText(item, 0);
    // Points into a local string, so it is valid only while the parent handles the notification.
    info.text = current.c_str();
    if (NotifyParent(hwnd, info.hdr) != 0) {
      return false;  // the parent refuses
    }
    m_editing = item;
    m_editText = current;
    SetFocus(hwnd);
    return true;
  }

 private:
  enum class Commit { No, Yes };

  bool Valid(int item) const { return item >= 0 && item < Count(); }
  bool ValidColumn(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size());
  }
  int HeaderHeight() const { return (style() & LVS_NOCOLUMNHEADER) != 0 ? 0 : ScaleForDpi(18); }
  static int RowHeight() { return ScaleForDpi(16); }
  // Can return an index past the last row, which callers must check. With a header of 18, rows of
  // 16 and row 5 on top, y = 50 gives 5 + 32 / 16 = 7.
  int RowAt(Hwnd, int y) const {
    return y < HeaderHeight() ? -1 : m_top + (y - HeaderHeight()) / RowHeight();
  }
  // Adds up widths until they pass x: with widths 100 and 60, x = 120 is in column 1. A point
  // right of all columns counts as column 0.
  int ColumnAt(int x) const {
    int left = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
      left += m_columns[i].width;
      if (x < left) {
        return static_cast<int>(i);
      }
    }
    return 0;
  }

  void Scroll(Hwnd hwnd, int rows) override {
    // The furthest scroll leaves the last page full: 10 rows with 4 shown stop at row 6, and a
    // list that fits stays at 0.
    int last = std::max(0, Count() - RowsShown(hwnd));
    m_top = std::clamp(m_top + rows, 0, last);
  }

  int RowsShown(Hwnd hwnd) const {
    // Counts whole rows only, and at least one, so that ScrollTo works in a window too low for a
    // single row.
    return std::max(1, (GetClientRect(hwnd).bottom - HeaderHeight()) / RowHeight());
  }

  // Moves as little as needed: with 4 rows shown from 0, going to row 5 sets the top to 2, which
  // shows rows 2 to 5.
  void ScrollTo(Hwnd hwnd, int row) {
    int rows = RowsShown(hwnd);
    if (row < m_top) {
      m_top = row;
    } else if (row >= m_top + rows) {
      m_top = row - rows + 1;
    }
  }

  // Applies new states and tells the parent of every row that changed.
  template <class F>
  void ChangeStates(Hwnd hwnd, F next) {
    // The count is read afresh each time round, because the parent may delete rows while it
    // handles a notification.
    for (int index = 0; index < Count(); ++index) {
      uint32_t old = m_rows[index].state;
      uint32_t now = next(index, old);
      // Unchanged rows send nothing, so setting the same state again is silent.
      if (now == old) {
        continue;
      }
      // Stored before the parent is told, so a handler that asks for the item's state gets the new
      // one.
      m_rows[index].state = now;
      NmListView change;
      change.hdr.code = LVN_ITEMCHANGED;
      change.item = index;
      change.newState = now;
      change.oldState = old;
      NotifyParent(hwnd, change.hdr);
    }
    MarkDirty(hwnd);
  }

  void EndEdit(Hwnd hwnd, Commit commit) {
    if (m_editing < 0) {
      return;
    }
    // Cleared before the notification: if the handler moves the focus or otherwise ends the edit
    // again, that inner call returns at once and the parent is told only once.
    int item = std::exchange(m_editing, -1);
    std::u16string edited = std::move(m_editText);
    NmLvDispInfo info;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item = item;
    // A null text tells the parent that the edit was cancelled. On a commit the row takes the new
    // text only if the parent answers with nonzero.
    info.text = commit == Commit::Yes ? edited.c_str() : nullptr;
    if (NotifyParent(hwnd, info.hdr) != 0 && commit == Commit::Yes) {
      SetItemText(item, 0, edited);
    }
    MarkDirty(hwnd);
  }

  std::vector<Column> m_columns;
  std::vector<Row> m_rows;
  // The row last marked by a tap, an arrow key or SetMark; -1 for none. It is separate from the
  // focused and selected bits.
  int m_mark = -1;
  // Index of the first row shown below the header.
  int m_top = 0;
  // Index of the row whose label is being edited, -1 for none; m_editText counts only while this
  // is set.
  int m_editing = -1;
  std::u16string m_editText;
};

}  // namespace

std::shared_ptr<Control> MakeListView(uint32_t style) {
  return std::make_shared<ListView>(style);
}

}  // namespace platform::emulated

namespace platform {

using emulated::ListView;
using emulated::WithControl;

// InsertColumn never returns a negative index, so -1 cannot be mistaken for a position.
int ListViewInsertColumn(Hwnd list, int index, std::u16string_view text, int width) {
  return WithControl<ListView>(
      list, -1, [&](ListView& view) { return view.InsertColumn(index, text, width); });
}

int ListViewGetColumnWidth(Hwnd list, int column) {
  return WithControl<ListView>(list, 0, [&](ListView& view) { return view.ColumnWidth(column); });
}

bool ListViewSetColumnWidth(Hwnd list, int column, int width) {
  return WithControl<ListView>(list, false,
                               [&](ListView& view) { return view.SetColumnWidth(column, width); });
}

int ListViewInsertItem(Hwnd list, int index, std::u16string_view text) {
  return WithControl<ListView>(list, -1,
                               [&](ListView& view) { return view.InsertItem(index, text); });
}

bool ListViewSetItemText(Hwnd list, int item, int subItem, std::u16string_view text) {
  return WithControl<ListView>(
      list, false, [&](ListView& view) { return view.SetItemText(item, subItem, text); });
}

std::u16string ListViewGetItemText(Hwnd list, int item, int subItem) {
  return WithControl<ListView>(list, std::u16string(),
                               [&](ListView& view) { return view.ItemText(item, subItem); });
}

int ListViewGetItemCount(Hwnd list) {
  return WithControl<ListView>(list, 0, [](ListView& view) { return view.Count(); });
}

// The handle is passed on to the view as well, which needs it to tell the parent about a cancelled
// edit.
bool ListViewDeleteItem(Hwnd list, int item) {
  return WithControl<ListView>(list, false,
                               [&](ListView& view) { return view.DeleteItem(list, item); });
}

bool ListViewDeleteAllItems(Hwnd list) {
  return WithControl<ListView>(list, false, [&](ListView& view) { return view.DeleteAll(list); });
}

bool ListViewSetItemState(Hwnd list, int item, uint32_t state, uint32_t mask) {
  return WithControl<ListView>(
      list, false, [&](ListView& view) { return view.SetState(list, item, state, mask); });
}

uint32_t ListViewGetItemState(Hwnd list, int item, uint32_t mask) {
  return WithControl<ListView>(list, 0u, [&](ListView& view) { return view.State(item, mask); });
}

int ListViewGetNextItem(Hwnd list, int start, uint32_t flags) {
  return WithControl<ListView>(list, -1,
                               [&](ListView& view) { return view.NextItem(start, flags); });
}

int ListViewGetSelectedCount(Hwnd list) {
  return WithControl<ListView>(list, 0, [](ListView& view) { return view.SelectedCount(); });
}

int ListViewGetSelectionMark(Hwnd list) {
  return WithControl<ListView>(list, -1, [](ListView& view) { return view.Mark(); });
}

int ListViewSetSelectionMark(Hwnd list, int item) {
  return WithControl<ListView>(list, -1, [&](ListView& view) { return view.SetMark(item); });
}

// False also when the parent refuses the edit, not just for an invalid row.
bool ListViewEditLabel(Hwnd list, int item) {
  return WithControl<ListView>(list, false,
                               [&](ListView& view) { return view.BeginEdit(list, item); });
}

}  // namespace platform
