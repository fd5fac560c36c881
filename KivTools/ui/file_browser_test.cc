#include "KivTools/ui/file_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/controls.h"
#include "platform/shell_ui.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using kiv::test::ItemState;
using platform::Hwnd;
using test::DialogDriver;

// Given a tapped path and a filter, Select should hand back the path in
// lower case when it passes, else nothing; without a filter the path as is.
TEST(FileBrowserFilterTest, LowerCasesAndTestsThePath) {
  const struct {
    std::u16string path;
    std::u16string filter;
    std::u16string result;
  } cases[] = {
      {u"\\Windows\\Alarm1.WAV", u".wav", u"\\windows\\alarm1.wav"},
      {u"\\Windows", u".exe|.lnk", u""},
      {u"\\Windows\\Start Menu\\Calc.lnk", u".exe|.lnk", u"\\windows\\start menu\\calc.lnk"},
      {u"\\Windows\\cprog.EXE", u".exe|.lnk", u"\\windows\\cprog.exe"},
      // A part of the program filter still accepts both kinds.
      {u"\\Windows\\Calc.lnk", u".exe", u"\\windows\\calc.lnk"},
      // The text may stand anywhere in the path.
      {u"\\My.wav files\\readme.txt", u".wav", u"\\my.wav files\\readme.txt"},
      {u"\\Windows\\Ring.mid", u".wav", u""},
      {u"", u".wav", u""},
      {u"\\Backup\\Modes", u"", u"\\Backup\\Modes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(FilteredResult(c.path, c.filter), c.result);
  }
}

TEST(FileBrowserFilterTest, PatternOfAFolder) {
  EXPECT_EQ(FolderPattern(u"\\"), u"\\*.*");
  EXPECT_EQ(FolderPattern(u"\\Windows\\Rings"), u"\\Windows\\Rings\\*.*");
}

// A device with a small tree of its own under \Media.
class FileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put("Media/Alarm1.WAV");
    Put("Media/Start Menu/Calc.lnk");
    Put("Media/Tools.exe");
    fs::create_directories(Host("Media/Empty"));
    fs::create_directories(Host("Media/Gone"));
  }

  fs::path Host(const std::string& relative) const { return m_device.root() / "fs" / relative; }
  void Put(const std::string& relative) const {
    fs::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative)) << "x";
  }

  std::unique_ptr<DialogDriver> Run(std::u16string filter) {
    auto driver = std::make_unique<DialogDriver>([=, this] {
      m_browser.Run(filter);
      return int64_t{0};
    });
    m_tree = driver->Controls(platform::kTreeViewClass).at(0);
    return driver;
  }

  std::vector<ItemState> Rows(const DialogDriver& driver) const {
    return driver.State(m_tree).items;
  }
  // The visible row showing text.
  int RowOf(const DialogDriver& driver, std::u16string_view text) const {
    std::vector<ItemState> rows = Rows(driver);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].texts.at(0) == text) {
        return static_cast<int>(i);
      }
    }
    ADD_FAILURE() << "no row shows the text";
    return -1;
  }
  ItemState Row(const DialogDriver& driver, std::u16string_view text) const {
    int row = RowOf(driver, text);
    return row < 0 ? ItemState{} : Rows(driver).at(row);
  }
  // A finger on a row's expand button or on its label.
  void TapButton(DialogDriver& driver, std::u16string_view text) const {
    int row = RowOf(driver, text);
    int depth = Row(driver, text).depth;
    driver.TapInside(m_tree, {depth * 19 + 9, row * 17 + 8});
  }
  void TapLabel(DialogDriver& driver, std::u16string_view text) const {
    int row = RowOf(driver, text);
    int depth = Row(driver, text).depth;
    driver.TapInside(m_tree, {(depth + 1) * 19 + 30, row * 17 + 8});
  }
  void OpenMedia(DialogDriver& driver) const {
    TapButton(driver, u"\\");
    TapButton(driver, u"Media");
  }

  test::TestDevice m_device;
  FileBrowser m_browser;
  Hwnd m_tree = Hwnd::None;
};

// Given the window opens, it should show only the root folder with the item
// images of bitmap 106 and its two buttons, leaving the input panel as it was.
TEST_F(FileBrowserTest, OpensWithTheRootFolderOnly) {
  platform::SipShowIM(platform::SIPF_ON);
  auto driver = Run(u".wav");
  std::vector<ItemState> rows = Rows(*driver);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts.at(0), u"\\");
  EXPECT_EQ(rows[0].image, 1);
  EXPECT_TRUE(rows[0].hasChildren);
  EXPECT_EQ(platform::TreeViewGetCount(m_tree), 1u);
  EXPECT_EQ(driver->State(m_tree).style, 0x50800007u);
  EXPECT_EQ(driver->State(m_tree).text, u"Tree View");
  EXPECT_NE(driver->ControlWithText(u"Select"), Hwnd::None);
  EXPECT_NE(driver->ControlWithText(u"Cancel"), Hwnd::None);
  EXPECT_TRUE(platform::IsSipRaised());
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "SHFullScreen \"KivTools\" 0xA"),
            journal.end());
  driver->Tap(driver->ControlWithText(u"Cancel"));
  driver->Result();
  platform::SipShowIM(platform::SIPF_OFF);
}

// Given a tapped file and a filter, Select should return its path in lower
// case, and nothing for a path that fails the filter.
TEST_F(FileBrowserTest, SelectReturnsTheTappedPathThroughTheFilter) {
  const struct {
    std::u16string filter;
    std::u16string tap;
    std::u16string result;
  } cases[] = {
      {u".wav", u"Alarm1.WAV", u"\\media\\alarm1.wav"},
      {u".exe|.lnk", u"Tools.exe", u"\\media\\tools.exe"},
      {u".exe|.lnk", u"Start Menu", u""},
      {u"", u"Alarm1.WAV", u"\\Media\\Alarm1.WAV"},
      {u"", u"Media", u"\\Media"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tap.begin(), c.tap.end()));
    auto driver = Run(c.filter);
    OpenMedia(*driver);
    TapLabel(*driver, c.tap);
    driver->Tap(driver->ControlWithText(u"Select"));
    driver->Result();
    EXPECT_EQ(m_browser.result(), c.result);
  }
}

// Given nothing was tapped, Select should return nothing when a filter is
// given; Cancel after a tap returns nothing; closing keeps the tapped path.
TEST_F(FileBrowserTest, CancelAndCloseDecideTheResult) {
  auto driver = Run(u".wav");
  driver->Tap(driver->ControlWithText(u"Select"));
  driver->Result();
  EXPECT_EQ(m_browser.result(), u"");

  driver = Run(u".wav");
  OpenMedia(*driver);
  TapLabel(*driver, u"Alarm1.WAV");
  driver->Tap(driver->ControlWithText(u"Cancel"));
  driver->Result();
  EXPECT_EQ(m_browser.result(), u"");

  driver = Run(u".wav");
  OpenMedia(*driver);
  TapLabel(*driver, u"Alarm1.WAV");
  driver->Close();
  driver->Result();
  EXPECT_EQ(m_browser.result(), u"\\Media\\Alarm1.WAV");
}

// Given a folder expands, its entries should come sorted with their images;
// an empty folder should lose its expand button, one that cannot be read
// should keep it and show nothing.
TEST_F(FileBrowserTest, ListsAFolderWhenItExpands) {
  auto driver = Run(u"");
  OpenMedia(*driver);
  std::vector<ItemState> rows = Rows(*driver);
  int media = RowOf(*driver, u"Media");
  std::vector<std::u16string> names;
  std::vector<int> images;
  for (size_t i = media + 1; i < rows.size() && rows[i].depth == 2; ++i) {
    names.push_back(rows[i].texts.at(0));
    images.push_back(rows[i].image);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alarm1.WAV", u"Empty", u"Gone", u"Start Menu",
                                                u"Tools.exe"}));
  EXPECT_EQ(images, (std::vector<int>{4, 1, 1, 1, 2}));
  EXPECT_EQ(Row(*driver, u"Media").image, 0);

  TapButton(*driver, u"Empty");
  EXPECT_FALSE(Row(*driver, u"Empty").hasChildren);

  fs::remove(Host("Media/Gone"));
  TapButton(*driver, u"Gone");
  ItemState gone = Row(*driver, u"Gone");
  EXPECT_TRUE(gone.hasChildren);
  EXPECT_EQ(Rows(*driver).at(RowOf(*driver, u"Gone") + 1).texts.at(0), u"Start Menu");
  driver->Close();
}

// Given a folder collapses, its items should be forgotten, so the next
// expansion reads the folder again.
TEST_F(FileBrowserTest, ForgetsAFolderWhenItCollapses) {
  auto driver = Run(u"");
  OpenMedia(*driver);
  size_t expanded = platform::TreeViewGetCount(m_tree);
  TapButton(*driver, u"Media");
  EXPECT_EQ(platform::TreeViewGetCount(m_tree), expanded - 5);
  EXPECT_EQ(Row(*driver, u"Media").image, 1);
  EXPECT_TRUE(Row(*driver, u"Media").hasChildren);

  TapButton(*driver, u"Media");
  EXPECT_EQ(platform::TreeViewGetCount(m_tree), expanded);
  TapButton(*driver, u"Media");
  Put("Media/Added.wav");
  TapButton(*driver, u"Media");
  EXPECT_EQ(platform::TreeViewGetCount(m_tree), expanded + 1);
  EXPECT_EQ(RowOf(*driver, u"Added.wav"), RowOf(*driver, u"Media") + 1);
  driver->Close();
}

}  // namespace
}  // namespace kiv
