#include "KivTools/ui/contacts_picker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/shell_ui.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using Rows = std::vector<std::vector<std::u16string>>;

class ContactsPickerTest : public ::testing::Test {
 protected:
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([this] { return m_picker.Run(); });
  }

  void AddContact(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"contacts", "add"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(m_device.Kivdevice(args).exitCode, 0);
  }

  static void TapRow(DialogDriver& driver, Hwnd list, int row) {
    driver.TapInside(list, platform::Point{20, 18 + 16 * row + 8});
  }

  Rows Picked() const {
    Rows rows;
    for (const PickedNumber& entry : m_picker.entries()) {
      rows.push_back({entry.name, entry.number});
    }
    return rows;
  }

  int ControlKeyEvents(std::string_view flags) const {
    std::vector<std::string> lines = m_device.JournalLines();
    std::string wanted = "keybd_event 0x11 0 " + std::string(flags) + " 0";
    return static_cast<int>(std::count(lines.begin(), lines.end(), wanted));
  }

  test::TestDevice m_device;
  ContactsPicker m_picker;
};

// Given contacts with several, one and no numbers, the list should show one
// row per number: contacts in store order, each contact's numbers from car
// back to home.
TEST_F(ContactsPickerTest, ListsEveryNumberOfEveryContact) {
  AddContact({"--first", "Ann", "--last", "Lee", "--home", "01", "--mobile", "06", "--car", "09"});
  AddContact({"--first", "No", "--last", "Number"});
  AddContact({"--first", "Bob", "--last", "Ray", "--business", "02"});
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  EXPECT_EQ(
      test::ListViewRows(list, 2),
      (Rows{{u"Ann Lee", u"09"}, {u"Ann Lee", u"06"}, {u"Ann Lee", u"01"}, {u"Bob Ray", u"02"}}));
  EXPECT_EQ(driver->State(list).columns,
            (std::vector<std::pair<std::u16string, int>>{{u"Name", 110}, {u"Number", 108}}));
}

// Given single taps while the picker holds the Control key, each tap should
// toggle its row, and "Add" should hand over the selected rows from the top
// with the key released.
TEST_F(ContactsPickerTest, SingleTapsToggleRowsAndAddReturnsThemFromTheTop) {
  AddContact({"--first", "Ann", "--last", "Lee", "--home", "01", "--mobile", "06"});
  AddContact({"--first", "Bob", "--last", "Ray", "--business", "02"});
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  EXPECT_EQ(ControlKeyEvents("0x4"), 1) << "pressed without a click";
  TapRow(*driver, list, 2);
  TapRow(*driver, list, 0);
  TapRow(*driver, list, 1);
  TapRow(*driver, list, 1);
  EXPECT_EQ(platform::ListViewGetSelectedCount(list), 2);
  driver->Tap(driver->ControlWithText(u"Add"));
  EXPECT_EQ(driver->Result(), ContactsPicker::kAdded);
  EXPECT_EQ(Picked(), (Rows{{u"Ann Lee", u"06"}, {u"Bob Ray", u"02"}}));
  EXPECT_EQ(ControlKeyEvents("0x6"), 1) << "released";
}

// Given a typed number, "+" should add an unselected "Custom" row, which is
// returned once selected; "abc" raises and lowers the input panel.
TEST_F(ContactsPickerTest, TypedNumbersBecomeCustomRows) {
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  Hwnd plus = driver->ControlWithText(u"+");
  driver->Tap(plus);
  EXPECT_EQ(platform::ListViewGetItemCount(list), 0) << "nothing typed";
  driver->Tap(driver->ControlWithText(u"abc"));
  EXPECT_TRUE(platform::IsSipRaised());
  driver->Type(u"+33 612");
  driver->Tap(driver->ControlWithText(u"abc"));
  EXPECT_FALSE(platform::IsSipRaised());
  driver->Tap(plus);
  ASSERT_EQ(test::ListViewRows(list, 2), (Rows{{u"Custom", u"+33 612"}}));
  EXPECT_EQ(platform::ListViewGetSelectedCount(list), 0);
  TapRow(*driver, list, 0);
  driver->Tap(driver->ControlWithText(u"Add"));
  EXPECT_EQ(Picked(), (Rows{{u"Custom", u"+33 612"}}));
}

// Given more than 150 rows, "All" then "Add" should return the first 150.
TEST_F(ContactsPickerTest, AddReturnsAtMostOneHundredAndFiftyRows) {
  for (int i = 0; i < 31; ++i) {
    std::string n = std::to_string(100 + i);
    AddContact({"--first", "C" + n, "--home", "1" + n, "--mobile", "2" + n, "--business", "3" + n,
                "--home2", "4" + n, "--car", "5" + n});
  }
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  ASSERT_EQ(platform::ListViewGetItemCount(list), 155);
  driver->Tap(driver->ControlWithText(u"All"));
  EXPECT_EQ(platform::ListViewGetSelectedCount(list), 155);
  const std::u16string last = platform::ListViewGetItemText(list, 149, 1);
  driver->Tap(driver->ControlWithText(u"Add"));
  ASSERT_EQ(m_picker.entries().size(), 150u);
  EXPECT_EQ(m_picker.entries().front().number, u"5100");
  EXPECT_EQ(m_picker.entries().back().number, last);
}

// Given "Cancel" or the close message, nothing is returned and the Control
// key is released.
TEST_F(ContactsPickerTest, CancelAndCloseReturnNothing) {
  AddContact({"--first", "Ann", "--home", "01"});
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "close");
    auto driver = Open();
    Hwnd list = driver->Controls(platform::kListViewClass).at(0);
    TapRow(*driver, list, 0);
    if (cancel) {
      driver->Tap(driver->ControlWithText(u"Cancel"));
    } else {
      driver->Close();
    }
    EXPECT_EQ(driver->Result(), cancel ? ContactsPicker::kCancelled : 0);
    EXPECT_TRUE(m_picker.entries().empty());
  }
  EXPECT_EQ(ControlKeyEvents("0x6"), 2);
}

}  // namespace
}  // namespace kiv
