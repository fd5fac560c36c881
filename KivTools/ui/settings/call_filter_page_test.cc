#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"

namespace kiv {
namespace {

using platform::Hwnd;

class CallFilterPageTest : public test::EditorFixture {
 protected:
  Hwnd BlockAll() const { return At(15, 78); }
  Hwnd AcceptAll() const { return At(120, 78); }
  Hwnd AcceptUnknown() const { return At(15, 100); }
  Hwnd ListButton() const { return At(20, 150); }
  bool Checked(Hwnd box) const { return State(box).check == 1; }
};

// Given each stored "BlockAcceptCall" and "AcceptUnknownCall", the page
// should check one of the two defaults and name the list its button opens.
TEST_F(CallFilterPageTest, LoadsTheDefaultAndTheListName) {
  const struct {
    std::u16string_view blockAccept;
    std::u16string_view unknown;
    bool blockAll;
    std::u16string_view caption;
    bool acceptUnknown;
  } cases[] = {
      {u"1", u"1", true, u"Accepted Numbers List", true},
      {u"2", u"0", false, u"Blocked Numbers List", false},
      {u"", u"01", true, u"Accepted Numbers List", false},
      {u"x", u"", true, u"Accepted Numbers List", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.blockAccept.begin(), c.blockAccept.end()));
    SetModeValues(3, {{u"BlockAcceptCall", c.blockAccept},
                      {u"AcceptUnknownCall", c.unknown},
                      {u"EnableTransfer", u"1"}});
    OpenEditor();
    ChoosePage(test::kCallFilterPage);
    EXPECT_EQ(Checked(BlockAll()), c.blockAll);
    EXPECT_EQ(Checked(AcceptAll()), !c.blockAll);
    EXPECT_EQ(Checked(AcceptUnknown()), c.acceptUnknown);
    EXPECT_EQ(platform::GetWindowText(ListButton(), 64), c.caption);
    driver().Close();
    m_driver.reset();
  }
}

// Given taps on the two defaults, they should stay exclusive, store "1" or
// "2" and rename the list; the list button opens the list of the kind shown.
TEST_F(CallFilterPageTest, TheDefaultsAreExclusiveAndNameTheList) {
  SetModeValues(3, {{u"BlockAcceptCall", u"1"}, {u"EnableTransfer", u"1"}});
  platform::DeleteFile(CallFilterListPath(3));
  OpenEditor();
  ChoosePage(test::kCallFilterPage);
  driver().Tap(BlockAll());
  EXPECT_FALSE(Checked(BlockAll()));
  EXPECT_TRUE(Checked(AcceptAll()));
  EXPECT_EQ(platform::GetWindowText(ListButton(), 64), u"Blocked Numbers List");
  driver().Tap(AcceptUnknown());
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BlockAcceptCall"), u"2");
  EXPECT_EQ(ModeValue(3, u"AcceptUnknownCall"), u"1");

  Hwnd editor = driver().Window();
  driver().Tap(ListButton());
  ASSERT_NE(driver().Window(), editor);
  EXPECT_NE(driver().ControlWithText(u"Blocked Numbers List"), Hwnd::None);
  driver().Tap(driver().ControlWithText(u"Validate"));
  EXPECT_EQ(driver().Window(), editor);
  ConfigFile list;
  EXPECT_TRUE(list.Open(CallFilterListPath(3))) << "the list of the mode shown";
}

// Given the page's Enable box unchecked, its controls are greyed.
TEST_F(CallFilterPageTest, GreyedWhenNotEnabled) {
  SetModeValues(3, {{u"EnableTransfer", u"0"}});
  OpenEditor();
  ChoosePage(test::kCallFilterPage);
  for (Hwnd control : {BlockAll(), AcceptAll(), AcceptUnknown(), ListButton()}) {
    EXPECT_FALSE(State(control).enabled);
  }
}

}  // namespace
}  // namespace kiv
