#include "KivTools/ui/number_list_dialog.h"

#include <gtest/gtest.h>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;

constexpr int kMode = 3;

struct StoredList {
  std::u16string contacts;
  std::u16string numbers;
  std::u16string converted;
};

class NumberListDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDataFiles(); }

  std::unique_ptr<DialogDriver> Open(FilterKind kind = FilterKind::Blocked) {
    return std::make_unique<DialogDriver>([kind] { return NumberListDialog(kMode, kind).Run(); });
  }

  void Store(std::u16string_view contacts, std::u16string_view numbers) {
    ConfigFile file;
    if (!file.Open(CallFilterListPath(kMode))) {
      FillDefaultContent(file);
    }
    file.SetValue(u"ContactsList", contacts);
    file.SetValue(u"NumbersList", numbers);
    ASSERT_TRUE(file.Save());
  }

  StoredList Stored() const {
    ConfigFile file;
    file.Open(CallFilterListPath(kMode));
    return {file.GetValue(u"ContactsList"), file.GetValue(u"NumbersList"),
            file.GetValue(u"ConvertedNumbersList")};
  }

  void AddContact(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"contacts", "add"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(m_device.Kivdevice(args).exitCode, 0);
  }

  test::TestDevice m_device;
};

// Given a row's name edited in place through the list itself (a tap on
// the chosen row, typing, Return), the list should keep it and Validate
// store it; an edit left with Escape changes nothing.
TEST_F(NumberListDialogTest, ANameEditedInTheListIsStored) {
  Store(u"Custom/Bob/", u"0612/0698/");
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  const platform::Point firstRow{20, 18 + 8};
  driver->TapInside(list, firstRow);
  driver->TapInside(list, firstRow);
  ASSERT_EQ(driver->State(list).editing, 0);
  driver->Type(u" Ann<");
  driver->Key(platform::VK_RETURN);
  EXPECT_EQ(platform::ListViewGetItemText(list, 0, 0), u"Bob Ann<");
  driver->TapInside(list, firstRow);
  driver->Type(u"x");
  driver->Key(platform::VK_ESCAPE);
  EXPECT_EQ(platform::ListViewGetItemText(list, 0, 0), u"Bob Ann<");
  driver->Tap(driver->ControlWithText(u"Validate"));
  EXPECT_EQ(driver->Result(), 1);
  EXPECT_EQ(Stored().contacts, u"Bob Ann /Custom/");
  EXPECT_EQ(Stored().numbers, u"0698/0612/");
}

// Given a stored list, opening should show its entries paired by position
// in reverse order, and validating unchanged should write them reversed.
TEST_F(NumberListDialogTest, ShowsStoredEntriesReversedAndWritesThemBack) {
  Store(u"Ann/Bob/Cy/", u"111/222//");
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  using Rows = std::vector<std::vector<std::u16string>>;
  EXPECT_EQ(test::ListViewRows(list, 2), (Rows{{u"Cy", u""}, {u"Bob", u"222"}, {u"Ann", u"111"}}));
  EXPECT_EQ(platform::GetWindowText(driver->ControlWithText(u"Blocked Numbers List"), 64),
            u"Blocked Numbers List");
  driver->Tap(driver->ControlWithText(u"Validate"));
  EXPECT_EQ(driver->Result(), 1);
  StoredList stored = Stored();
  EXPECT_EQ(stored.contacts, u"Cy/Bob/Ann/");
  EXPECT_EQ(stored.numbers, u"/222/111/");
  EXPECT_EQ(stored.converted, u"/222/111/");
}

// Given an empty "NumbersList", the names are not shown at all.
TEST_F(NumberListDialogTest, AListWithoutNumbersShowsNoRows) {
  Store(u"Ann/", u"");
  auto driver = Open(FilterKind::Accepted);
  EXPECT_EQ(platform::ListViewGetItemCount(driver->Controls(platform::kListViewClass).at(0)), 0);
  EXPECT_NE(driver->ControlWithText(u"Accepted Numbers List"), Hwnd::None);
}

// Given a missing list file, validating should create it with the default
// text and the rows; cancelling writes nothing; closing gives 0.
TEST_F(NumberListDialogTest, ValidateCreatesAMissingFileCancelWritesNothing) {
  const std::u16string path = CallFilterListPath(kMode);
  platform::DeleteFile(path);
  {
    auto driver = Open();
    driver->Tap(driver->ControlWithText(u"Cancel"));
    EXPECT_EQ(driver->Result(), 1);
    EXPECT_FALSE(platform::GetFileAttributes(path).has_value());
  }
  {
    auto driver = Open();
    driver->Close();
    EXPECT_EQ(driver->Result(), 0);
  }
  auto driver = Open();
  driver->Tap(driver->ControlWithText(u"Validate"));
  EXPECT_EQ(driver->Result(), 1);
  ConfigFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.Text().starts_with(u"Call Numbers List")) << "the default text";
  EXPECT_EQ(Stored().numbers, u"");
}

// Given numbers typed with "+", blanks, parentheses and hyphens, the
// converted list keeps the digits only; separators inside names and numbers
// cannot shift the pairing; a long number is cut to 48 characters.
TEST_F(NumberListDialogTest, ValidateWritesConvertedNumbersAndKeepsThePairing) {
  const std::u16string longNumber(60, u'7');
  Store(u"Smith/Jones/Long/", u"+33 (6) 12-34/0612/" + longNumber + u"/");
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  // A name edited in place, holding both separators.
  platform::ListViewSetItemText(list, 0, 0, u"Lo/ng>er");
  driver->Tap(driver->ControlWithText(u"Validate"));
  ASSERT_EQ(driver->Result(), 1);
  StoredList stored = Stored();
  EXPECT_EQ(stored.contacts, u"Lo ng er/Jones/Smith/");
  EXPECT_EQ(stored.numbers, std::u16string(48, u'7') + u"/0612/+33 (6) 12-34/");
  EXPECT_EQ(stored.converted, longNumber + u"/0612/3361234/");
}

// Given the "-" button, the row at the selection mark goes; without a mark
// nothing happens.
TEST_F(NumberListDialogTest, MinusRemovesTheMarkedRow) {
  Store(u"Ann/Bob/", u"111/222/");
  auto driver = Open();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  Hwnd minus = driver->ControlWithText(u"-");
  driver->Tap(minus);
  EXPECT_EQ(platform::ListViewGetItemCount(list), 2);
  driver->TapInside(list, platform::Point{20, 18 + 16 * 1 + 8});
  driver->Tap(minus);
  ASSERT_EQ(platform::ListViewGetItemCount(list), 1);
  EXPECT_EQ(platform::ListViewGetItemText(list, 0, 0), u"Bob");
}

// Given picked contacts, "+" should insert each at its pick position unless
// its number is already listed, with the dialog's controls disabled while
// the picker is open and enabled after.
TEST_F(NumberListDialogTest, PlusAddsPickedNumbersNotYetListed) {
  AddContact({"--first", "Ann", "--last", "Lee", "--mobile", "0611", "--home", "0100"});
  AddContact({"--first", "Bob", "--last", "Ray", "--mobile", "06 22"});
  Store(u"Old/", u"0622/");
  auto driver = Open();
  Hwnd dialog = driver->Window();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  driver->Tap(driver->ControlWithText(u"+"));
  ASSERT_NE(driver->Window(), dialog) << "the picker is open";
  for (Hwnd control : {list, driver->ControlWithText(u"Validate")}) {
    EXPECT_FALSE(platform::IsWindowEnabled(control));
  }
  driver->Tap(driver->ControlWithText(u"All"));
  driver->Tap(driver->ControlWithText(u"Add"));
  ASSERT_EQ(driver->Window(), dialog);
  EXPECT_TRUE(platform::IsWindowEnabled(list));
  using Rows = std::vector<std::vector<std::u16string>>;
  EXPECT_EQ(test::ListViewRows(list, 2),
            (Rows{{u"Ann Lee", u"0611"}, {u"Ann Lee", u"0100"}, {u"Old", u"0622"}}));
}

// Given a list file that cannot be written (a folder stands in its place),
// "Validate" should say so and keep the dialog open with its rows.
TEST_F(NumberListDialogTest, ValidateSaysSoWhenTheListCannotBeSaved) {
  AddContact({"--first", "Ann", "--last", "Lee", "--mobile", "0611"});
  const std::u16string path = CallFilterListPath(kMode);
  platform::DeleteFile(path);
  ASSERT_TRUE(platform::CreateDirectory(path));
  auto driver = Open();
  Hwnd dialog = driver->Window();
  Hwnd list = driver->Controls(platform::kListViewClass).at(0);
  driver->Tap(driver->ControlWithText(u"+"));
  driver->Tap(driver->ControlWithText(u"All"));
  driver->Tap(driver->ControlWithText(u"Add"));
  ASSERT_EQ(platform::ListViewGetItemCount(list), 1);
  driver->Tap(driver->ControlWithText(u"Validate"));
  ASSERT_NE(driver->ControlWithText(u"The number list could not be saved"), Hwnd::None);
  driver->Tap(driver->ControlWithText(u"OK"));
  EXPECT_FALSE(driver->Finished());
  EXPECT_EQ(driver->Window(), dialog);
  EXPECT_EQ(platform::ListViewGetItemCount(list), 1);
  driver->Tap(driver->ControlWithText(u"Cancel"));
  EXPECT_EQ(driver->Result(), 1);
}

}  // namespace
}  // namespace kiv
