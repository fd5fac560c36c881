#include "platform/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>

#include "platform/emulated/toolkit/input.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "tests/support/device_controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using emulated::MK_CONTROL;
using kiv::test::DialogDriver;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a dialog heard from its controls.
struct Heard {
  uint32_t message = 0;
  int32_t code = 0;
  Hwnd from = Hwnd::None;
  int item = -1;
  uint32_t action = 0;
  bool operator==(const Heard&) const = default;
};

DialogTemplate TestTemplate() {
  DialogTemplate dialog;
  dialog.caption = u"Test";
  dialog.style = 0x80C00048;
  dialog.cx = 160;
  dialog.cy = 200;
  return dialog;
}

Hwnd Make(Hwnd parent, std::u16string_view className, uint32_t style, Rect rect,
          std::u16string_view text = {}) {
  WindowParams params;
  params.className = std::u16string(className);
  params.style = style;
  params.parent = parent;
  params.rect = rect;
  params.title = std::u16string(text);
  return CreateWindow(std::move(params));
}

class ControlsTest : public ::testing::Test {
 protected:
  // Opens the test dialog; build makes its controls on initialisation.
  std::unique_ptr<DialogDriver> Open(std::function<void(Hwnd)> build) {
    m_build = std::move(build);
    return std::make_unique<DialogDriver>([this] {
      return DialogBoxIndirectParam(
          TestTemplate(), Hwnd::None,
          [this](Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
            return Handle(hwnd, message, wParam, lParam);
          });
    });
  }

  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
      case WM_INITDIALOG:
        m_build(hwnd);
        return 1;
      case WM_COMMAND:
        m_heard.push_back(Heard{message, HiWord(wParam), static_cast<Hwnd>(lParam)});
        if (m_onCommand) {
          m_onCommand(static_cast<Hwnd>(lParam));
        }
        return 0;
      case WM_NOTIFY:
        return Notified(lParam);
      case WM_CLOSE:
        EndDialog(hwnd, 7);
        return 0;
      case kHoldMessage:
        m_release.wait();
        return 0;
      default:
        return 0;
    }
  }

  LResult Notified(LParam lParam) {
    const NmHdr& header = NotifyHeader(lParam);
    Heard heard{WM_NOTIFY, header.code, header.hwndFrom};
    LResult answer = 0;
    if (header.code == NM_CLICK || header.code == NM_DBLCLK) {
      if (GetClassName(header.hwndFrom) == kListViewClass) {
        heard.item = reinterpret_cast<const NmItemActivate*>(lParam)->item;
      }
    } else if (header.code == TVN_ITEMEXPANDING || header.code == TVN_ITEMEXPANDED) {
      const auto* tree = reinterpret_cast<const NmTreeView*>(lParam);
      heard.action = tree->action;
      answer = m_onExpand ? m_onExpand(*tree) : 0;
    } else if (header.code == LVN_ENDLABELEDIT) {
      const auto* info = reinterpret_cast<const NmLvDispInfo*>(lParam);
      heard.item = info->item;
      m_editedText = info->text ? std::optional<std::u16string>(info->text) : std::nullopt;
      answer = m_acceptLabel ? 1 : 0;
    } else if (header.code == LVN_ITEMCHANGED || header.code == TVN_SELCHANGED ||
               header.code == DTN_DATETIMECHANGE) {
      return 0;  // followed by the states themselves
    }
    m_heard.push_back(heard);
    return answer;
  }

  // Keeps the dialog's thread in its procedure until released, so that
  // input posted meanwhile queues up behind this message.
  void Hold(Hwnd dialog, std::shared_future<void> release) {
    m_release = std::move(release);
    ASSERT_TRUE(PostMessage(dialog, kHoldMessage, 0, 0));
  }

  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Heard& heard : m_heard) {
      codes.push_back(heard.code);
    }
    return codes;
  }

  kiv::test::TestDevice m_device;
  std::function<void(Hwnd)> m_build;
  std::function<void(Hwnd)> m_onCommand;
  std::function<LResult(const NmTreeView&)> m_onExpand;
  std::vector<Heard> m_heard;
  std::optional<std::u16string> m_editedText;
  bool m_acceptLabel = true;
  std::map<std::string, Hwnd> m_controls;
  static constexpr uint32_t kHoldMessage = 0x8001;
  std::shared_future<void> m_release;
};

// Given each kind of button, a tap should change its check as its kind says
// and tell the parent BN_CLICKED, except where the tap passes through.
TEST_F(ControlsTest, ButtonsAnswerATapAsTheirKindSays) {
  const struct {
    const char* given;
    uint32_t style;
    int taps;
    int check;
    size_t clicks;
  } cases[] = {
      {"push button", 0x50010000, 1, 0, 1},
      {"automatic check box", 0x50010003, 1, 1, 1},
      {"automatic check box tapped twice", 0x50010003, 2, 0, 2},
      {"multi-line check box", 0x50012003, 1, 1, 1},
      {"push-like check box", 0x50011003, 3, 1, 3},
      {"group box", 0x50000007, 1, 0, 0},
      {"disabled check box", 0x58010003, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    m_heard.clear();
    Hwnd button = Hwnd::None;
    auto driver = Open([&](Hwnd dialog) {
      button = Make(dialog, kButtonClass, c.style, Rect{10, 10, 110, 30}, u"Press");
    });
    for (int i = 0; i < c.taps; ++i) {
      driver->Tap(button);
    }
    EXPECT_EQ(kiv::test::ControlSnapshotOf(button).check, c.check);
    EXPECT_EQ(m_heard.size(), c.clicks);
    for (const Heard& heard : m_heard) {
      EXPECT_EQ(heard, (Heard{WM_COMMAND, BN_CLICKED, button}));
    }
    driver->Close();
    EXPECT_EQ(driver->Result(), 7);
  }
}

// Given a drop-down list, we should keep items (sorted when asked), find by
// prefix ignoring case, and turn taps into the open list, the choice and the
// notifications a finger produces.
TEST_F(ControlsTest, DropDownListOpensChoosesAndTellsTheParent) {
  Hwnd plain = Hwnd::None;
  Hwnd sorted = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    plain = Make(dialog, kComboBoxClass, 0x50210003, Rect{10, 10, 110, 110});
    sorted = Make(dialog, kComboBoxClass, 0x50210103, Rect{120, 10, 220, 110});
    for (std::u16string_view item : {u"normal", u"Loud", u"mute"}) {
      ComboBoxAddString(plain, item);
      ComboBoxAddString(sorted, item);
    }
    ComboBoxInsertString(plain, 0, u"first");
    ComboBoxSetCurSel(plain, 2);
  });
  EXPECT_THAT(kiv::test::ControlSnapshotOf(sorted).items.size(), 3u);
  EXPECT_EQ(ComboBoxGetLBText(sorted, 0), u"Loud");
  EXPECT_EQ(ComboBoxGetLBText(sorted, 2), u"normal");
  EXPECT_EQ(ComboBoxFindString(sorted, -1, u"MU"), 1);
  EXPECT_EQ(ComboBoxFindString(sorted, -1, u"x"), CB_ERR);
  EXPECT_EQ(ComboBoxFindStringExact(sorted, -1, u"mut"), CB_ERR);
  EXPECT_EQ(ComboBoxGetCurSel(plain), 2);
  EXPECT_EQ(GetWindowText(plain, 100), u"Loud");

  ComboBoxDeleteString(plain, 0);
  EXPECT_EQ(ComboBoxGetCurSel(plain), 1) << "the selection follows its item";
  EXPECT_EQ(ComboBoxDeleteString(plain, 9), CB_ERR);

  EXPECT_EQ(kiv::test::ControlSnapshotOf(plain).fieldHeight, 20)
      << "the screen draws the closed list this high";
  driver->TapInside(plain, Point{5, 30});  // below the field: the list is not there
  EXPECT_FALSE(kiv::test::ControlSnapshotOf(plain).dropped);
  driver->TapInside(plain, Point{5, 5});  // on the field
  EXPECT_TRUE(kiv::test::ControlSnapshotOf(plain).dropped);
  EXPECT_THAT(Codes(), ElementsAre(CBN_SETFOCUS, CBN_DROPDOWN));
  m_heard.clear();
  // The open list lies below the field, one row per item.
  Rect field = GetScreenRect(plain);
  driver->TapAt(Point{field.left + 5, field.top + 20 + 18 * 2 + 5});
  EXPECT_FALSE(kiv::test::ControlSnapshotOf(plain).dropped);
  EXPECT_EQ(ComboBoxGetCurSel(plain), 2);
  EXPECT_EQ(GetWindowText(plain, 100), u"mute");
  EXPECT_THAT(Codes(), ElementsAre(CBN_SELCHANGE, CBN_CLOSEUP));

  m_heard.clear();
  driver->TapInside(plain, Point{5, 5});
  driver->TapAt(Point{field.right + 50, field.top + 5});  // outside: closes only
  EXPECT_EQ(ComboBoxGetCurSel(plain), 2);
  EXPECT_THAT(Codes(), ElementsAre(CBN_DROPDOWN, CBN_CLOSEUP));

  ComboBoxResetContent(plain);
  EXPECT_EQ(ComboBoxGetCount(plain), 0);
  EXPECT_EQ(ComboBoxGetCurSel(plain), CB_ERR);
}

// Given a drop-down with an edit field, typed text should land in the field,
// with the caret after it, and tell the parent, and selecting an item should
// replace it.
TEST_F(ControlsTest, DropDownWithEditTakesTypedText) {
  Hwnd combo = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    combo = Make(dialog, kComboBoxClass, 0x50210002, Rect{10, 10, 110, 110});
    ComboBoxAddString(combo, u"Work");
  });
  driver->TapInside(combo, Point{5, 5});
  EXPECT_FALSE(kiv::test::ControlSnapshotOf(combo).dropped) << "the edit part takes the focus only";
  driver->Type(u"Gym");
  EXPECT_EQ(GetWindowText(combo, 100), u"Gym");
  EXPECT_EQ(kiv::test::ControlSnapshotOf(combo).caret, 3);
  EXPECT_EQ(ComboBoxGetCurSel(combo), CB_ERR);
  std::vector<int32_t> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 3);
  ComboBoxSetCurSel(combo, 0);
  EXPECT_EQ(GetWindowText(combo, 100), u"Work");
}

// Given edit fields, typing should respect the limit, the digits-only style
// and the password style (shown as stars, read back as typed), and set the
// modified flag.
TEST_F(ControlsTest, EditFieldsTakeTypingWithinTheirRules) {
  Hwnd limited = Hwnd::None;
  Hwnd password = Hwnd::None;
  Hwnd digits = Hwnd::None;
  Hwnd preset = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    limited = Make(dialog, kEditClass, 0x50810081, Rect{10, 10, 110, 30});
    password = Make(dialog, kEditClass, 0x508100A1, Rect{10, 40, 110, 60});
    digits = Make(dialog, kEditClass, 0x50812000, Rect{10, 70, 110, 90});
    preset = Make(dialog, kEditClass, 0x50810000, Rect{10, 100, 110, 120}, u"given");
    EditLimitText(limited, 4);
  });
  EXPECT_EQ(GetWindowText(preset, 100), u"given");
  EXPECT_THAT(m_heard, IsEmpty()) << "a text given at creation is no change";
  driver->Tap(limited);
  driver->Type(u"abcdef");
  EXPECT_EQ(GetWindowText(limited, 100), u"abcd");
  EXPECT_TRUE(EditGetModify(limited));
  driver->Key(VK_BACK);
  EXPECT_EQ(GetWindowText(limited, 100), u"abc");

  driver->Tap(password);
  driver->Type(u"12ab");
  EXPECT_EQ(GetWindowText(password, 100), u"12ab");
  EXPECT_EQ(kiv::test::ControlSnapshotOf(password).text, u"****");
  EXPECT_TRUE(kiv::test::ControlSnapshotOf(password).focused);

  driver->Tap(digits);
  driver->Type(u"1a2");
  EXPECT_EQ(GetWindowText(digits, 100), u"12");

  SetWindowText(limited, u"reset");
  EXPECT_FALSE(EditGetModify(limited)) << "a text set by the program is not a change";
  EXPECT_EQ(GetWindowText(limited, 100), u"reset");
}

// Given a report-view list, we should keep columns, rows and subitems, select
// with taps (Control+tap adds and removes rows), keep the selection mark
// through inserts and deletes, and edit a tapped row's label.
TEST_F(ControlsTest, ListViewSelectsMarksAndEditsRows) {
  Hwnd list = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    list = Make(dialog, kListViewClass, 0x50818201, Rect{10, 10, 180, 110});
    ListViewInsertColumn(list, 0, u"Days", 110);
    ListViewInsertColumn(list, 1, u"Time", 58);
    ListViewInsertItem(list, 0, u"c");
    ListViewInsertItem(list, 0, u"a");
    ListViewInsertItem(list, 1, u"b");
    ListViewSetItemText(list, 1, 1, u"08:30");
  });
  EXPECT_EQ(ListViewGetItemCount(list), 3);
  EXPECT_EQ(ListViewGetItemText(list, 1, 0), u"b");
  EXPECT_EQ(ListViewGetItemText(list, 1, 1), u"08:30");
  EXPECT_EQ(ListViewGetColumnWidth(list, 1), 58);
  EXPECT_EQ(ListViewGetSelectionMark(list), -1);

  auto row = [](int index) { return Point{20, 18 + 16 * index + 8}; };
  driver->TapInside(list, row(1));
  EXPECT_EQ(ListViewGetSelectionMark(list), 1);
  EXPECT_EQ(ListViewGetSelectedCount(list), 1);
  driver->TapInside(list, row(2), MK_CONTROL);
  EXPECT_EQ(ListViewGetSelectedCount(list), 2);
  EXPECT_EQ(ListViewGetSelectionMark(list), 2);
  driver->TapInside(list, row(1), MK_CONTROL);
  EXPECT_EQ(ListViewGetNextItem(list, -1, LVNI_SELECTED), 2);
  EXPECT_EQ(m_heard.back(), (Heard{WM_NOTIFY, NM_CLICK, list, 1}));

  EXPECT_EQ(ListViewGetSelectionMark(list), 1) << "the last tapped row";
  ListViewInsertItem(list, 0, u"new");
  EXPECT_EQ(ListViewGetSelectionMark(list), 2);
  ListViewDeleteItem(list, 2);
  EXPECT_EQ(ListViewGetSelectionMark(list), -1);

  // A tap on the one chosen row starts editing its label.
  driver->TapInside(list, row(0));
  driver->TapInside(list, row(0));
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).editing, 0);
  driver->Type(u"x");
  driver->Key(VK_RETURN);
  EXPECT_EQ(m_editedText, u"newx");
  EXPECT_EQ(ListViewGetItemText(list, 0, 0), u"newx");

  m_acceptLabel = false;
  ListViewEditLabel(list, 1);
  driver->Type(u"y");
  driver->Key(VK_RETURN);
  EXPECT_EQ(ListViewGetItemText(list, 1, 0), u"a") << "the parent refused the new label";
  ListViewEditLabel(list, 1);
  driver->Key(VK_ESCAPE);
  EXPECT_EQ(m_editedText, std::nullopt);

  ListViewDeleteAllItems(list);
  EXPECT_EQ(ListViewGetItemCount(list), 0);
}

// A time picker as the lock screen makes it: "HH:mm", showing 00:20.
Hwnd MakeLockTimePicker(Hwnd dialog) {
  Hwnd picker = Make(dialog, kDateTimePickClass, 0x50810009, Rect{10, 40, 110, 60});
  DateTimeSetFormat(picker, u"HH:mm");
  SystemTime time = GetLocalTime();
  time.hour = 0;
  time.minute = 20;
  DateTimeSetSystemTime(picker, time);
  return picker;
}

// Given a time picker (only after its classes are registered), we should show
// "HH:mm", get and set the time, and step a field with the spin buttons.
TEST_F(ControlsTest, TimePickerShowsStepsAndTellsTheParent) {
  Hwnd early = Hwnd::None;
  Hwnd picker = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    early = Make(dialog, kDateTimePickClass, 0x50810009, Rect{10, 10, 110, 30});
    InitCommonControlsEx(ICC_DATE_CLASSES);
    picker = MakeLockTimePicker(dialog);
  });
  EXPECT_EQ(early, Hwnd::None);
  ASSERT_NE(picker, Hwnd::None);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(picker).text, u"00:20");

  driver->TapInside(picker, Point{60, 3});  // the minutes
  driver->TapInside(picker, Point{95, 3});  // spin up
  EXPECT_EQ(DateTimeGetSystemTime(picker)->minute, 21);
  driver->TapInside(picker, Point{10, 3});   // the hours
  driver->TapInside(picker, Point{95, 17});  // spin down wraps
  EXPECT_EQ(DateTimeGetSystemTime(picker)->hour, 23);
  EXPECT_EQ(GetWindowText(picker, 10), u"23:21");
  driver->Type(u"07");
  EXPECT_EQ(GetWindowText(picker, 10), u"07:21");
}

// Given a time picker as the lock screen makes it, a tap on the digits
// where the screen draws them should choose that field: the minutes drawn
// left of the control's middle are the minutes, not the hours.
TEST_F(ControlsTest, TimePickerTapsReachTheFieldDrawnThere) {
  Hwnd picker = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    InitCommonControlsEx(ICC_DATE_CLASSES);
    picker = MakeLockTimePicker(dialog);
  });
  std::vector<emulated::TextPiece> pieces = kiv::test::ControlSnapshotOf(picker).pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, u"00");
  EXPECT_EQ(pieces[1].text, u":");
  EXPECT_FALSE(pieces[1].field);
  EXPECT_EQ(pieces[2].text, u"20");
  EXPECT_LT(pieces[2].right, 50) << "drawn from the left, as the device draws it";
  for (int x : {pieces[2].left, (pieces[2].left + pieces[2].right) / 2, pieces[2].right - 1}) {
    driver->TapInside(picker, Point{x, 3});
    EXPECT_TRUE(kiv::test::ControlSnapshotOf(picker).pieces[2].current);
    driver->TapInside(picker, Point{95, 3});  // spin up
  }
  EXPECT_EQ(DateTimeGetSystemTime(picker)->minute, 23);
  EXPECT_EQ(DateTimeGetSystemTime(picker)->hour, 0);
  driver->TapInside(picker, Point{pieces[0].right - 1, 3});
  driver->TapInside(picker, Point{95, 3});
  EXPECT_EQ(GetWindowText(picker, 10), u"01:23");
}

// Given a tree with a folder item, a tap on its button should ask the parent
// (which fills it), expand it, and a second tap collapse it (the parent
// empties it); items insert sorted and hit tests tell the parts apart.
TEST_F(ControlsTest, TreeExpandsThroughItsNotificationsAndHitTests) {
  Hwnd tree = Hwnd::None;
  HTreeItem root = HTreeItem::None;
  auto driver = Open([&](Hwnd dialog) {
    tree = Make(dialog, kTreeViewClass, 0x50800007, Rect{10, 10, 230, 200});
    TreeInsert insert;
    insert.text = u"\\";
    insert.image = insert.selectedImage = 1;
    insert.hasChildren = true;
    root = TreeViewInsertItem(tree, insert);
  });
  m_onExpand = [&](const NmTreeView& change) -> LResult {
    if (change.hdr.code == TVN_ITEMEXPANDING && change.action == TVE_EXPAND) {
      for (std::u16string_view name : {u"Windows", u"apps", u"My Documents"}) {
        TreeInsert child;
        child.parent = change.item;
        child.after = HTreeItem::Sort;
        child.text = std::u16string(name);
        TreeViewInsertItem(tree, child);
      }
    } else if (change.hdr.code == TVN_ITEMEXPANDED && change.action == TVE_COLLAPSE) {
      for (HTreeItem child = TreeViewGetNextItem(tree, change.item, TreeNext::Child);
           child != HTreeItem::None;
           child = TreeViewGetNextItem(tree, change.item, TreeNext::Child)) {
        TreeViewDeleteItem(tree, child);
      }
    }
    return 0;
  };
  EXPECT_EQ(TreeViewHitTest(tree, Point{25, 5}).flags, TVHT_ONITEMLABEL);
  EXPECT_EQ(TreeViewHitTest(tree, Point{5, 5}).flags, TVHT_ONITEMBUTTON);
  EXPECT_EQ(TreeViewHitTest(tree, Point{25, 100}).item, HTreeItem::None);

  driver->TapInside(tree, Point{5, 5});
  EXPECT_TRUE(TreeViewGetItem(tree, root)->expanded);
  std::vector<std::u16string> names;
  for (const auto& item : kiv::test::ControlSnapshotOf(tree).items) {
    names.push_back(item.texts[0]);
  }
  EXPECT_THAT(names, ElementsAre(u"\\", u"apps", u"My Documents", u"Windows"));
  EXPECT_THAT(Codes(), ElementsAre(TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK));

  m_heard.clear();
  driver->TapInside(tree, Point{5, 5});
  EXPECT_FALSE(TreeViewGetItem(tree, root)->expanded);
  EXPECT_EQ(TreeViewGetCount(tree), 1u);
  EXPECT_EQ(m_heard.front().action, TVE_COLLAPSE);

  TreeViewSetHasChildren(tree, root, false);
  m_heard.clear();
  driver->TapInside(tree, Point{5, 5});
  EXPECT_THAT(Codes(), ElementsAre(NM_CLICK)) << "no button, nothing to expand";
}

// Given a dialog whose button opens a second modal dialog, the second should
// run on top while the first waits, and each should return its own result.
TEST_F(ControlsTest, NestedModalDialogsReturnTheirOwnResults) {
  Hwnd opener = Hwnd::None;
  int64_t inner = -2;
  auto driver = Open([&](Hwnd dialog) {
    opener = Make(dialog, kButtonClass, 0x50010000, Rect{10, 10, 110, 30}, u"Open");
  });
  Hwnd outer = driver->Window();
  bool opened = false;  // once; the handler must not clear itself while it runs
  m_onCommand = [&](Hwnd from) {
    if (from == opener && !opened) {
      opened = true;
      inner = DialogBoxIndirectParam(TestTemplate(), outer,
                                     [](Hwnd hwnd, uint32_t message, WParam, LParam) -> LResult {
                                       if (message == WM_CLOSE) {
                                         EndDialog(hwnd, 3);
                                       }
                                       return 0;
                                     });
    }
  };
  driver->Tap(opener);
  Hwnd top = driver->Window();
  EXPECT_NE(top, outer);
  EXPECT_FALSE(IsWindowEnabled(outer)) << "the opener is blocked";
  EXPECT_EQ(GetForegroundWindow(), top);
  driver->Close();
  EXPECT_EQ(inner, 3);
  EXPECT_EQ(driver->Window(), outer);
  EXPECT_TRUE(IsWindowEnabled(outer));
  driver->Close();
  EXPECT_EQ(driver->Result(), 7);
}

// Given a dialog that ends while it initialises, the opener should get the
// result at once and no window should ever show.
TEST_F(ControlsTest, ADialogEndedDuringInitialisationNeverShows) {
  int64_t result = DialogBoxIndirectParam(
      TestTemplate(), Hwnd::None, [](Hwnd hwnd, uint32_t message, WParam, LParam) -> LResult {
        if (message == WM_INITDIALOG) {
          EndDialog(hwnd, 0);
        }
        return 0;
      });
  EXPECT_EQ(result, 0);
  EXPECT_THAT(EnumTopLevelWindows(), IsEmpty());
  EXPECT_EQ(DialogBoxIndirectParam(TestTemplate(), static_cast<Hwnd>(999), {}), -1);
}

// Given input that no control can take (outside every window, on a hidden or
// disabled control, typing without focus), nothing should happen and
// nothing should break.
TEST_F(ControlsTest, InputThatNothingTakesIsHarmless) {
  EXPECT_FALSE(emulated::InjectTap(Point{100, 100}));
  EXPECT_FALSE(emulated::InjectText(u"abc"));
  Hwnd hidden = Hwnd::None;
  Hwnd edit = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    hidden = Make(dialog, kButtonClass, 0x40010003, Rect{10, 10, 110, 30});
    edit = Make(dialog, kEditClass, 0x58810000, Rect{10, 40, 110, 60});
  });
  driver->Tap(hidden);
  driver->Tap(edit);
  driver->Type(u"typed");
  driver->Key(VK_RETURN);
  EXPECT_EQ(ButtonGetCheck(hidden), 0);
  EXPECT_EQ(GetWindowText(edit, 10), u"");
  EXPECT_THAT(m_heard, IsEmpty());
  EXPECT_FALSE(emulated::InjectTap(Point{-5, 1000}));
}

// Given taps queued on a button that closes its dialog, the taps after the
// first should land on a window that is gone and change nothing.
TEST_F(ControlsTest, TapsQueuedBehindTheClosingTapAreDropped) {
  Hwnd button = Hwnd::None;
  int presses = 0;
  auto driver = Open([&](Hwnd dialog) {
    button = Make(dialog, kButtonClass, 0x50010000, Rect{10, 10, 110, 30}, u"Done");
  });
  m_onCommand = [&](Hwnd from) {
    ++presses;
    EndDialog(GetParent(from), 5);
  };
  Rect rect = GetScreenRect(button);
  Point middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  std::promise<void> release;
  Hold(driver->Window(), release.get_future().share());
  ASSERT_TRUE(emulated::InjectTap(middle));
  ASSERT_TRUE(emulated::InjectTap(middle));
  release.set_value();
  EXPECT_EQ(driver->Result(), 5);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(IsWindow(button));
}

// Given a window that paints a fill, a text and an image with a transparent
// colour, we should record them as its display list, the background first
// in the colour the window answers.
TEST_F(ControlsTest, PaintingRecordsADisplayList) {
  // A 32 x 32 bitmap file: only its header is read.
  std::vector<uint8_t> bitmap(54, 0);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  bitmap[18] = 32;
  bitmap[22] = 32;
  ASSERT_TRUE(WriteFileBytes(u"\\icon.bmp", bitmap));
  Hbrush panel = CreateSolidBrush(0xCC9966);
  size_t objects = LiveGdiObjects();
  DialogTemplate dialog = TestTemplate();
  dialog.style |= WS_VISIBLE;
  Hwnd window = CreateDialogIndirectParam(
      dialog, Hwnd::None, [&](Hwnd hwnd, uint32_t message, WParam, LParam) -> LResult {
        if (message == WM_CTLCOLORDLG) {
          return static_cast<LResult>(panel);
        }
        if (message != WM_PAINT) {
          return 0;
        }
        PaintStruct paint = BeginPaint(hwnd);
        SetTextColor(paint.dc, 0xFFFFFF);
        DrawText(paint.dc, u"Mode", Rect{0, 0, 50, 20}, DT_CENTER);
        Hdc memory = CreateCompatibleDC(paint.dc);
        Hbitmap image = SHLoadImageFile(u"\\icon.bmp");
        Hbitmap old = SelectObject(memory, image);
        BitmapSize size = GetBitmapSize(image);
        TransparentBlt(paint.dc, Rect{10, 10, 10 + size.width, 10 + size.height}, memory,
                       Rect{0, 0, size.width, size.height}, 0xFF00FF);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(image);
        EndPaint(hwnd, paint);
        return 0;
      });
  ASSERT_NE(window, Hwnd::None);
  UpdateWindow(window);
  std::vector<DisplayItem> items = GetDisplayList(window);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, DisplayItem::Kind::Fill);
  EXPECT_EQ(items[0].colour, 0xCC9966u);
  EXPECT_EQ(items[1].text, u"Mode");
  EXPECT_EQ(items[1].colour, 0xFFFFFFu);
  EXPECT_EQ(items[2].kind, DisplayItem::Kind::Image);
  EXPECT_EQ(items[2].text, u"file:\\icon.bmp");
  EXPECT_EQ(items[2].rect.right, 42);
  EXPECT_EQ(items[2].transparent, 0xFF00FFu);
  EXPECT_EQ(LiveGdiObjects(), objects) << "the image was deleted";
  EXPECT_EQ(SHLoadImageFile(u"\\missing.png"), Hbitmap::None);
  DestroyWindow(window);
  DeleteObject(panel);
}

// Given a strip of five 16 x 15 images, a masked image list should hold five.
TEST_F(ControlsTest, ImageListsCutAStripIntoImages) {
  std::vector<uint8_t> strip = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,    0,    0,    80,   0, 0, 0, 15};
  ASSERT_TRUE(WriteFileBytes(u"\\strip.png", strip));
  HImageList list = ImageListCreate(16, 15, ILC_MASK, 3, 0);
  Hbitmap image = SHLoadImageFile(u"\\strip.png");
  EXPECT_EQ(ImageListAddMasked(list, image, 0x00FF00), 0);
  EXPECT_EQ(ImageListGetImageCount(list), 5);
  DeleteObject(image);
  EXPECT_TRUE(ImageListDestroy(list));
  EXPECT_EQ(ImageListAddMasked(list, image, 0x00FF00), -1);
}

}  // namespace
}  // namespace platform
