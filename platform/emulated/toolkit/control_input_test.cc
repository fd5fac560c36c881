// A finger that scrolls lists, trees and open drop-downs, and an edit field's
// caret and selection under the cursor keys, as the screen sees them.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/emulated/toolkit/ui_json.h"
#include "tests/support/device_controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using emulated::kShiftKeyFlag;
using kiv::test::DialogDriver;

Hwnd Make(Hwnd parent, std::u16string_view className, uint32_t style, Rect rect) {
  return CreateWindow({std::u16string(className), u"", style, parent, rect, {}});
}

std::u16string Row(int index) {
  std::string text = "row " + std::to_string(index);
  return std::u16string(text.begin(), text.end());
}

class ControlInputTest : public ::testing::Test {
 protected:
  std::unique_ptr<DialogDriver> Open(std::function<void(Hwnd)> build) {
    DialogTemplate dialog;
    dialog.caption = u"Input";
    dialog.style = 0x80C00048;
    dialog.cx = 160;
    dialog.cy = 200;
    return std::make_unique<DialogDriver>([dialog, build] {
      return DialogBoxIndirectParam(dialog, Hwnd::None,
                                    [build](Hwnd hwnd, uint32_t message, WParam, LParam) {
                                      if (message == WM_INITDIALOG) {
                                        build(hwnd);
                                      } else if (message == WM_CLOSE) {
                                        EndDialog(hwnd, 0);
                                      }
                                      return LResult{0};
                                    });
    });
  }

  void Scroll(DialogDriver& driver, Hwnd control, int rows) {
    Rect rect = GetScreenRect(control);
    emulated::InjectScroll({rect.left + 5, rect.bottom - 5}, rows);
    driver.Settle();
  }

  kiv::test::TestDevice m_device;
};

// Given a list longer than its window, scrolling should move its first shown
// row within the rows there are, and a tap after scrolling should choose the
// row under the finger, not the one that was there before.
TEST_F(ControlInputTest, ScrolledListsTakeTapsOnTheRowsShown) {
  Hwnd list = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    list = Make(dialog, kListViewClass, 0x50814005, Rect{10, 10, 180, 98});  // no header
    for (int i = 0; i < 30; ++i) {
      ListViewInsertItem(list, i, Row(i));
    }
  });
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).topIndex, 0);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).rowHeight, 16);
  Scroll(*driver, list, 10);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).topIndex, 10);
  Scroll(*driver, list, 100);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).topIndex, 25)
      << "30 rows, 5 shown: the last stays at the bottom";
  Scroll(*driver, list, -3);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).topIndex, 22);
  driver->TapInside(list, Point{20, 16 + 8});
  EXPECT_EQ(ListViewGetNextItem(list, -1, LVNI_SELECTED), 23);
  Scroll(*driver, list, -100);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(list).topIndex, 0);
}

// Given an open drop-down with more entries than it shows, scrolling inside
// it should move its entries and a tap should choose the entry shown there.
TEST_F(ControlInputTest, OpenDropDownsScroll) {
  Hwnd combo = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    combo = Make(dialog, kComboBoxClass, 0x50010003, Rect{10, 10, 120, 100});
    for (int i = 0; i < 20; ++i) {
      ComboBoxAddString(combo, Row(i));
    }
  });
  driver->Tap(combo);
  emulated::ControlSnapshot open = kiv::test::ControlSnapshotOf(combo);
  ASSERT_TRUE(open.popup);
  Rect popup = *open.popup;
  emulated::InjectScroll({popup.left + 5, popup.top + 5}, 4);
  driver->Settle();
  EXPECT_EQ(kiv::test::ControlSnapshotOf(combo).topIndex, 4);
  driver->TapAt({popup.left + 5, popup.top + open.rowHeight + 2});
  EXPECT_EQ(ComboBoxGetCurSel(combo), 5);
}

// Given typing, cursor keys and shifted cursor keys, the text should change
// at the caret, and typing over a selection should replace it.
TEST_F(ControlInputTest, EditFieldsTypeAtTheCaret) {
  Hwnd edit = Hwnd::None;
  auto driver = Open([&](Hwnd dialog) {
    edit = Make(dialog, kEditClass, 0x50810080, Rect{10, 10, 150, 30});
  });
  driver->Tap(edit);
  driver->Type(u"acd");
  driver->Key(VK_LEFT);
  driver->Key(VK_LEFT);
  driver->Type(u"b");
  EXPECT_EQ(GetWindowText(edit, 100), u"abcd");
  EXPECT_EQ(kiv::test::ControlSnapshotOf(edit).caret, 2);

  driver->Key(VK_HOME);
  driver->Key(VK_RIGHT | kShiftKeyFlag);
  driver->Key(VK_RIGHT | kShiftKeyFlag);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(edit).anchor, 0);
  EXPECT_EQ(kiv::test::ControlSnapshotOf(edit).caret, 2);
  driver->Type(u"X");
  EXPECT_EQ(GetWindowText(edit, 100), u"Xcd");

  driver->Key(VK_BACK);
  EXPECT_EQ(GetWindowText(edit, 100), u"cd");
  driver->Key(VK_DELETE);
  EXPECT_EQ(GetWindowText(edit, 100), u"d");
  driver->Key(VK_END);
  driver->Key(VK_DELETE);
  EXPECT_EQ(GetWindowText(edit, 100), u"d") << "nothing after the caret";

  SetWindowText(edit, u"given");
  driver->Type(u"!");
  EXPECT_EQ(GetWindowText(edit, 100), u"given!") << "a text set by the program puts the caret last";
}

// Given a control's state with quotes, backslashes and accented text, its JSON
// form should give back the same state.
TEST_F(ControlInputTest, ControlStatesSurviveTheirJsonForm) {
  emulated::ControlSnapshot state;
  state.hwnd = static_cast<Hwnd>(42);
  state.className = u"SysTreeView32";
  state.text = u"say \"hi\" \\ caf\u00e9 \u2713";
  state.screenRect = Rect{1, 2, 3, 4};
  state.items.push_back({{u"a\"b", u"c"}, true, 2, 1, true, true});
  state.topIndex = 3;
  state.rowHeight = 17;
  state.caret = 1;
  state.anchor = 0;
  state.popup = Rect{5, 6, 7, 8};
  state.images.push_back({u"res:106", Rect{16, 0, 32, 15}, 0x00FF00});
  state.fieldHeight = 20;
  state.pieces.push_back({u"08", 3, 17, true, true});
  state.pieces.push_back({u":", 17, 21, false, false});
  std::optional<emulated::ControlSnapshot> back =
      emulated::SnapshotFromJson(emulated::SnapshotToJson(state));
  ASSERT_TRUE(back);
  EXPECT_EQ(emulated::DescribeSnapshot(*back), emulated::DescribeSnapshot(state));
  EXPECT_EQ(back->text, state.text);
  EXPECT_EQ(back->topIndex, 3);
  EXPECT_EQ(back->caret, 1);
  ASSERT_TRUE(back->popup);
  EXPECT_EQ(back->popup->right, 7);
  ASSERT_EQ(back->images.size(), 1u);
  EXPECT_EQ(back->images[0].source, u"res:106");
  EXPECT_EQ(back->images[0].rect.left, 16);
  EXPECT_EQ(back->fieldHeight, 20);
  ASSERT_EQ(back->pieces.size(), 2u);
  EXPECT_EQ(back->pieces[0].text, u"08");
  EXPECT_EQ(back->pieces[0].right, 17);
  EXPECT_TRUE(back->pieces[0].current);
  EXPECT_FALSE(back->pieces[1].field);
  EXPECT_FALSE(emulated::SnapshotFromJson("{\"hwnd\": 1}"));
  EXPECT_FALSE(emulated::SnapshotFromJson("not json"));
}

}  // namespace
}  // namespace platform
