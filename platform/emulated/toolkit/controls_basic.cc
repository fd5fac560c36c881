// Static texts, buttons and edit fields, and the making of every control.
#include <algorithm>
#include <atomic>

#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/toolkit/control_base.h"
#include "platform/emulated/toolkit/controls_internal.h"
#include "platform/text.h"

namespace platform::emulated {

namespace {

// Turns window messages and input into the state of static texts, buttons and edit fields, and
// picks the control object for a class name. Messages reach a control's Handle, which deals with
// its own and passes the rest to TextControl; taps and keys arrive through Tap, Key and Char.
// Changes are stored first, then the window is marked dirty, and the parent is told last, so its
// handler already sees the new state. The functions in the platform namespace mostly wrap these
// messages. The class bits below gate the time picker alone.
std::atomic<uint32_t> g_registeredClasses = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES;

class StaticControl : public TextControl {
 public:
  using TextControl::TextControl;
  bool TakesFocus() const override { return false; }
  bool Transparent() const override { return true; }
};

class ButtonControl : public TextControl {
 public:
  using TextControl::TextControl;

  // BM_SETCHECK stores the value without telling the parent, while BM_CLICK goes through Press and
  // so acts like a finger, notification included.
  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override {
    switch (message) {
      case BM_GETCHECK:
        return m_check;
      case BM_SETCHECK:
        m_check = static_cast<int>(wParam);
        MarkDirty(hwnd);
        return 0;
      case BM_CLICK:
        Press(hwnd);
        return 0;
      default:
        return TextControl::Handle(hwnd, message, wParam, lParam);
    }
  }

  void Tap(Hwnd hwnd, Point, uint32_t, TapKind) override { Press(hwnd); }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    if (virtualKey == VK_RETURN) {
      Press(hwnd);
    }
  }

  void Char(Hwnd hwnd, char16_t c) override {
    if (c == u' ') {
      Press(hwnd);
    }
  }

  // A group box lets taps through to what it surrounds and stays out of the focus order; other
  // kinds take both.
  bool Transparent() const override { return Kind() == BS_GROUPBOX; }
  bool TakesFocus() const override { return Kind() != BS_GROUPBOX; }
  uint32_t ColourMessage() const override {
    uint32_t kind = Kind();
    return kind == BS_PUSHBUTTON || kind == 1 ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
  }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    snapshot.check = m_check;
  }

 private:
  // The mask drops the flags that share the style word: 0x50012003 and 0x50011003 both give 3, an
  // automatic check box, whatever their layout flags.
  uint32_t Kind() const { return style() & BS_TYPEMASK; }

  // Taps, Return, space and BM_CLICK all end here. Only the automatic kinds change their own
  // check; for other kinds the parent gets BN_CLICKED and decides. A group box leaves before the
  // notification.
  void Press(Hwnd hwnd) {
    switch (Kind()) {
      case BS_GROUPBOX:
        return;
      case BS_AUTOCHECKBOX:
        m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
      case BS_AUTORADIOBUTTON:
        CheckRadio(hwnd);
        break;
      default:
        break;
    }
    MarkDirty(hwnd);
    NotifyParentCommand(hwnd, BN_CLICKED);
  }

  // The other automatic radio buttons of the parent lose their check.
  void CheckRadio(Hwnd hwnd) {
    m_check = BST_CHECKED;
    Hwnd parent = GetParent(hwnd);
    for (Hwnd sibling = GetFirstChild(parent); sibling != Hwnd::None;
         sibling = GetNextSibling(sibling)) {
      // The cast gives null for siblings that are not buttons. The others' checks are cleared
      // directly rather than through Press, so the parent hears one BN_CLICKED, from the button
      // pressed.
      auto other = std::dynamic_pointer_cast<ButtonControl>(FindControl(sibling));
      if (sibling != hwnd && other && other->Kind() == BS_AUTORADIOBUTTON) {
        other->m_check = BST_UNCHECKED;
        MarkDirty(sibling);
      }
    }
  }

  int m_check = BST_UNCHECKED;
};

class EditControl : public TextControl {
 public:
  using TextControl::TextControl;

  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override {
    switch (message) {
      // Handled here rather than in TextControl because caret and flag must follow the text. The
      // flag is cleared before EN_CHANGE, so a parent asking EM_GETMODIFY from its handler gets 0.
      // The typing limit is not applied: a limit of 4 still accepts "reset".
      case WM_SETTEXT:
        SetText(hwnd, TextParam(lParam));
        m_caret = m_anchor = text().size();
        m_modified = false;
        NotifyParentCommand(hwnd, EN_CHANGE);
        return 1;
      case EM_LIMITTEXT:
        // Zero lifts the limit instead of forbidding input; Describe reports that state as 0
        // again.
        m_limit = wParam == 0 ? kLargest : static_cast<size_t>(wParam);
        return 0;
      case EM_GETMODIFY:
        return m_modified ? 1 : 0;
      case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
      case WM_SETFOCUS:
        NotifyParentCommand(hwnd, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        NotifyParentCommand(hwnd, EN_KILLFOCUS);
        return 0;
      default:
        return TextControl::Handle(hwnd, message, wParam, lParam);
    }
  }

  // Sends no EN_CHANGE, unlike WM_SETTEXT: a text given at creation is not a change.
  void InitText(Hwnd hwnd, std::u16string_view initial) override {
    SetText(hwnd, initial);
    m_caret = m_anchor = text().size();
  }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    // Shift travels as a flag inside the key code, so it must be masked off before the code is
    // compared.
    bool shift = (virtualKey & kShiftKeyFlag) != 0;
    size_t size = text().size();
    switch (virtualKey & ~kShiftKeyFlag) {
      case VK_BACK:
        Char(hwnd, u'\b');
        return;
      case VK_DELETE:
        if (m_caret == m_anchor && m_caret < size) {
          ++m_anchor;
        }
        Replace(hwnd, u"");
        return;
      case VK_LEFT:
        MoveCaret(m_caret > 0 ? m_caret - 1 : 0, shift);
        break;
      case VK_RIGHT:
        MoveCaret(std::min(size, m_caret + 1), shift);
        break;
      case VK_HOME:
        MoveCaret(0, shift);
        break;
      case VK_END:
        MoveCaret(size, shift);
        break;
      default:
        return;
    }
    MarkDirty(hwnd);
  }

  // Typing replaces the selection; a backspace without one takes the
  // character before the caret.
  void Char(Hwnd hwnd, char16_t c) override {
    if ((style() & ES_READONLY) != 0) {
      return;
    }
    if (c == u'\b') {
      if (m_caret == m_anchor && m_caret > 0) {
        // Makes a selection of one character for Replace to remove: caret 2 and anchor 1 delete
        // the character at index 1. At the start of the text nothing is selected and Replace does
        // nothing.
        --m_anchor;
      }
      Replace(hwnd, u"");
      return;
    }
    // Control characters are dropped, except a carriage return in a multi-line field.
    if (c < 0x20 && !(c == u'\r' && (style() & ES_MULTILINE) != 0)) {
      return;
    }
    if ((style() & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) {
      return;
    }
    // The selection is about to go, so it does not count: with limit 4, "abcd" with two characters
    // selected counts as 2 and takes another. Backspace has returned by now and works in a full
    // field; characters refused above cause no EN_MAXTEXT.
    if (text().size() - SelectionLength() >= m_limit) {
      NotifyParentCommand(hwnd, EN_MAXTEXT);
      return;
    }
    Replace(hwnd, std::u16string_view(&c, 1));
  }

  uint32_t ColourMessage() const override { return WM_CTLCOLOREDIT; }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    snapshot.modified = m_modified;
    snapshot.textLimit = m_limit == kLargest ? 0 : m_limit;
    snapshot.caret = static_cast<int>(std::min(m_caret, text().size()));
    snapshot.anchor = static_cast<int>(std::min(m_anchor, text().size()));
  }

 protected:
  // One star per UTF-16 unit keeps caret and anchor valid as positions in the shown text.
  // WM_GETTEXT still returns the real text.
  std::u16string Shown() const override {
    return (style() & ES_PASSWORD) != 0 ? std::u16string(text().size(), u'*') : text();
  }

 private:
  static constexpr size_t kLargest = 0x7FFFFFFE;

  size_t SelectionLength() const {
    return std::max(m_caret, m_anchor) - std::min(m_caret, m_anchor);
  }

  // The anchor is the fixed end of the selection. Leaving it behind extends the selection; moving
  // it along collapses it.
  void MoveCaret(size_t to, bool extend) {
    m_caret = to;
    if (!extend) {
      m_anchor = to;
    }
  }

  // Every edit by key or character ends here. With anchor 0 and caret 2 in "abcd", typing X gives
  // from 0, to 2, the text "Xcd" and caret 1. Both ends are clamped to the text, and an edit that
  // changes nothing neither sets the modified flag nor sends EN_CHANGE.
  void Replace(Hwnd hwnd, std::u16string_view with) {
    size_t size = text().size();
    size_t from = std::min({m_caret, m_anchor, size});
    size_t to = std::min(std::max(m_caret, m_anchor), size);
    if (from == to && with.empty()) {
      m_anchor = m_caret = from;
      return;
    }
    std::u16string next = text();
    next.replace(from, to - from, with);
    m_caret = m_anchor = from + with.size();
    SetText(hwnd, next);
    m_modified = true;
    NotifyParentCommand(hwnd, EN_CHANGE);
  }

  size_t m_limit = kLargest;
  bool m_modified = false;
  size_t m_caret = 0;
  size_t m_anchor = 0;
};

}  // namespace

// The view points into the sender's memory, so it must be copied if kept beyond the message, as
// SetText does.
std::u16string_view TextParam(LParam lParam) {
  return lParam == 0 ? std::u16string_view()
                     : std::u16string_view(reinterpret_cast<const char16_t*>(lParam));
}

// The early return also keeps size - 1 from wrapping round at zero. "abcdef" into a buffer of 4
// stores "abc" and the terminator and returns 3.
LResult CopyToBuffer(std::u16string_view text, WParam size, LParam buffer) {
  if (buffer == 0 || size == 0) {
    return 0;
  }
  size_t count = std::min<size_t>(text.size(), size - 1);
  auto* out = reinterpret_cast<char16_t*>(buffer);
  std::copy_n(text.begin(), count, out);
  out[count] = u'\0';
  return static_cast<LResult>(count);
}

LResult TextControl::Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_SETTEXT:
      SetText(hwnd, TextParam(lParam));
      return 1;
    case WM_GETTEXT:
      return CopyToBuffer(m_text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LResult>(m_text.size());
    default:
      return 0;
  }
}

void TextControl::SetText(Hwnd hwnd, std::u16string_view text) {
  m_text = std::u16string(text);
  // Shown reads m_text, so the text must be stored first. Being virtual, it hands the window table
  // stars for a password field.
  SetWindowRowTitle(hwnd, Shown());
  MarkDirty(hwnd);
}

void TextControl::Describe(Hwnd, ControlSnapshot& snapshot) const {
  snapshot.text = Shown();
}

// Says yes to the time picker class even before it is registered; MakeControl then returns null
// for it. A class added here needs a branch there too.
bool IsControlClass(std::u16string_view className) {
  for (std::u16string_view known : {kStaticClass, kButtonClass, kEditClass, kComboBoxClass,
                                    kListViewClass, kDateTimePickClass, kTreeViewClass}) {
    if (EqualIgnoringCase(className, known)) {
      return true;
    }
  }
  return false;
}

std::shared_ptr<Control> MakeControl(std::u16string_view className, uint32_t style) {
  if (EqualIgnoringCase(className, kStaticClass)) {
    return std::make_shared<StaticControl>(style);
  }
  if (EqualIgnoringCase(className, kButtonClass)) {
    return std::make_shared<ButtonControl>(style);
  }
  if (EqualIgnoringCase(className, kEditClass)) {
    return std::make_shared<EditControl>(style);
  }
  if (EqualIgnoringCase(className, kComboBoxClass)) {
    return MakeComboBox(style);
  }
  if (EqualIgnoringCase(className, kListViewClass)) {
    return MakeListView(style);
  }
  if (EqualIgnoringCase(className, kTreeViewClass)) {
    return MakeTreeView(style);
  }
  if (EqualIgnoringCase(className, kDateTimePickClass) &&
      (g_registeredClasses & ICC_DATE_CLASSES) != 0) {
    return MakeDateTimePicker(style);
  }
  return nullptr;
}

// Returns the real text, not what Shown gives, so a password comes back readable. The lookup runs
// on the window's owner and writes to a local by reference, which relies on RunOnOwner finishing
// before it returns.
std::optional<std::u16string> ControlText(Hwnd hwnd) {
  std::optional<std::u16string> text;
  RunOnOwner(hwnd, [&] {
    if (auto control = std::dynamic_pointer_cast<TextControl>(FindControl(hwnd))) {
      text = control->text();
    }
  });
  return text;
}

}  // namespace platform::emulated

namespace platform {

// Bits are only ever added, in one atomic step, so calls from several threads cannot lose each
// other's classes. A time picker created before ICC_DATE_CLASSES is added is not made, and
// registering later does not bring it back.
bool InitCommonControlsEx(uint32_t classes) {
  emulated::g_registeredClasses |= classes;
  return true;
}

int ButtonGetCheck(Hwnd button) {
  return static_cast<int>(SendMessage(button, BM_GETCHECK, 0, 0));
}

void ButtonSetCheck(Hwnd button, int check) {
  SendMessage(button, BM_SETCHECK, static_cast<WParam>(check), 0);
}

void EditLimitText(Hwnd edit, size_t limit) {
  SendMessage(edit, EM_LIMITTEXT, limit, 0);
}

bool EditGetModify(Hwnd edit) {
  return SendMessage(edit, EM_GETMODIFY, 0, 0) != 0;
}

void EditSetModify(Hwnd edit, bool modified) {
  SendMessage(edit, EM_SETMODIFY, modified ? 1 : 0, 0);
}

}  // namespace platform
