#include "KivTools/ui/mode_manager.h"

#include <gtest/gtest.h>

#include "KivTools/config/mode_files_test_util.h"
#include "platform/controls.h"
#include "platform/file.h"
#include "platform/shell_ui.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using test::ModeSetOnDisk;
using test::Value;
using test::WriteModes;
using Set = std::map<int, std::u16string>;

class ModeManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<DialogDriver> Open() {
    auto driver = std::make_unique<DialogDriver>([] {
      RunModeManager();
      return int64_t{0};
    });
    m_modeList = driver->Controls(platform::kComboBoxClass).at(0);
    m_nameBox = driver->Controls(platform::kEditClass).at(0);
    m_folderBox = driver->Controls(platform::kEditClass).at(1);
    return driver;
  }

  std::vector<std::u16string> Listed(const DialogDriver& driver) const {
    std::vector<std::u16string> names;
    for (const auto& item : driver.State(m_modeList).items) {
      names.push_back(item.texts.at(0));
    }
    return names;
  }
  void Select(int position) const { platform::ComboBoxSetCurSel(m_modeList, position); }
  void TypeInto(DialogDriver& driver, Hwnd box, std::u16string_view text) const {
    driver.Tap(box);
    driver.Type(text);
  }
  bool DeleteEnabled(const DialogDriver& driver) const {
    return driver.State(driver.ControlWithText(u"Delete")).enabled;
  }
  // Taps a button of the manager, then answers the box that opens.
  std::u16string Answer(DialogDriver& driver, std::u16string_view button,
                        std::u16string_view answer) const {
    driver.Tap(driver.ControlWithText(button));
    Hwnd text = driver.Controls(platform::kStaticClass).at(0);
    std::u16string message = driver.State(text).text;
    driver.Tap(driver.ControlWithText(answer));
    return message;
  }

  // Reads the notice that is open and presses its button.
  std::u16string Notice(DialogDriver& driver) const {
    std::vector<Hwnd> buttons = driver.Controls(platform::kButtonClass);
    EXPECT_EQ(buttons.size(), 1u);
    std::u16string message = driver.State(driver.Controls(platform::kStaticClass).at(0)).text;
    driver.Tap(buttons.at(0));
    return message;
  }

  test::TestDevice m_device;
  Hwnd m_modeList = Hwnd::None;
  Hwnd m_nameBox = Hwnd::None;
  Hwnd m_folderBox = Hwnd::None;
};

// Given the window opens, it should list the named modes with the first
// selected, cover the screen, and allow Delete only above two modes.
TEST_F(ModeManagerTest, ListsTheModesAndAllowsDeleteAboveTwo) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  platform::SipShowIM(platform::SIPF_ON);
  auto driver = Open();
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(driver->State(m_modeList).selected, 0);
  EXPECT_EQ(driver->State(m_modeList).style, 0x50210003u);
  EXPECT_FALSE(DeleteEnabled(*driver));
  EXPECT_FALSE(platform::IsSipRaised());
  EXPECT_EQ(driver->Controls().size(), 16u);
  driver->Tap(driver->ControlWithText(u"Close"));
  driver->Result();

  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, u"1", u"-1");
  driver = Open();
  EXPECT_TRUE(DeleteEnabled(*driver));
  driver->Close();
}

// Given "abc", the input panel should come up with the focus in the name
// box, and go down on the next tap.
TEST_F(ModeManagerTest, KeyboardButtonTogglesTheInputPanel) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  auto driver = Open();
  EXPECT_FALSE(platform::IsSipRaised());
  driver->Tap(driver->ControlWithText(u"abc"));
  EXPECT_TRUE(platform::IsSipRaised());
  EXPECT_TRUE(driver->State(m_nameBox).focused);
  driver->Tap(driver->ControlWithText(u"abc"));
  EXPECT_FALSE(platform::IsSipRaised());
  driver->Close();
}

// Given a typed name, Rename should store it in the selected mode; an empty
// name box changes nothing.
TEST_F(ModeManagerTest, RenamesTheSelectedMode) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  auto driver = Open();
  Select(1);
  std::optional<std::vector<uint8_t>> before = platform::ReadFileBytes(ModeFilePath(2));
  driver->Tap(driver->ControlWithText(u"Rename"));
  EXPECT_EQ(platform::ReadFileBytes(ModeFilePath(2)), before);
  TypeInto(*driver, m_nameBox, u"Home>Work");
  driver->Tap(driver->ControlWithText(u"Rename"));
  EXPECT_EQ(Value(ModeFilePath(2), u"Mode Name"), u"HomeWork");
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"HomeWork"}));
  EXPECT_TRUE(driver->State(driver->ControlWithText(u"Rename")).enabled);
  driver->Close();
}

// Given the question is answered, Delete should remove the selected mode and
// renumber the others with their lists and references; "No" keeps all.
TEST_F(ModeManagerTest, DeleteAsksThenRenumbers) {
  WriteModes({{1, {u"A", u"3:-1:/"}}, {2, {u"B", u""}}, {3, {u"C", u""}}, {4, {u"D", u""}}}, u"4",
             u"-1");
  auto driver = Open();
  Select(1);
  EXPECT_EQ(Answer(*driver, u"Delete", u"No"), u"Are you sure to want to delete this mode ?");
  EXPECT_EQ(ModeSetOnDisk().size(), 4u);
  Select(1);
  Answer(*driver, u"Delete", u"Yes");
  EXPECT_EQ(ModeSetOnDisk(), (Set{{1, u"A|2:-1:/|A"}, {2, u"C||C"}, {3, u"D||D"}}));
  EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), u"3");
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"C", u"D"}));
  EXPECT_TRUE(DeleteEnabled(*driver));
  Answer(*driver, u"Delete", u"Yes");
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"C", u"D"}));
  EXPECT_FALSE(DeleteEnabled(*driver));
  driver->Close();
}

// Given the lock screen holds the current mode, deleting it should say why
// it cannot and change nothing, while another mode can still go.
TEST_F(ModeManagerTest, KeepsTheModeTheLockHoldsAndSaysWhy) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, u"2", u"3", u"10");
  auto driver = Open();
  Select(1);
  driver->Tap(driver->ControlWithText(u"Delete"));
  EXPECT_EQ(Notice(*driver), u"The lock screen holds this mode: it cannot be deleted");
  EXPECT_EQ(ModeSetOnDisk().size(), 3u);
  EXPECT_TRUE(driver->State(driver->ControlWithText(u"Delete")).enabled);
  Select(0);
  Answer(*driver, u"Delete", u"Yes");
  EXPECT_EQ(ModeSetOnDisk(), (Set{{1, u"B||B"}, {2, u"C||C"}}));
  EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), u"1");
  EXPECT_EQ(Value(GlobalConfigPath(), u"SwitchMode"), u"2");
  driver->Close();
}

// Given a name, Add should ask with the selected mode's name and add a copy
// of it under the new name; the name box is emptied.
TEST_F(ModeManagerTest, AddCopiesTheSelectedMode) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u"1:-1:/"}}}, u"1", u"-1");
  auto driver = Open();
  Select(1);
  TypeInto(*driver, m_nameBox, u"Copy");
  EXPECT_EQ(Answer(*driver, u"Add", u"Yes"), u"Create the new mode based on B ?");
  EXPECT_EQ(Value(ModeFilePath(3), u"Mode Name"), u"Copy");
  EXPECT_EQ(Value(ModeFilePath(3), u"Calendar Rule"), u"1:-1:/");
  EXPECT_EQ(Value(CallFilterListPath(3), u"NumbersList"), u"B") << "filters as B does";
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"B", u"Copy"}));
  EXPECT_EQ(driver->State(m_nameBox).text, u"");
  driver->Close();
}

// Given a mode, Apply should apply its file and make it the current mode
// without touching the hold or telling other windows; under the lock
// screen nothing happens.
TEST_F(ModeManagerTest, AppliesTheSelectedModeUnlessTheLockHolds) {
  for (std::u16string option : {u"1", u"10", u"010"}) {
    SCOPED_TRACE(std::string(option.begin(), option.end()));
    CreateDataFiles();
    platform::SaveTextFile(GlobalConfigPath(),
                           u"<Kivanta>\n\t<DefaultMode : 3>\n\t<SwitchOption : " + option +
                               u">\n\t<SwitchMode : -1>\n<\\Kivanta>");
    auto driver = Open();
    Select(0);
    m_device.NewJournalLines();
    driver->Tap(driver->ControlWithText(u"Apply"));
    std::vector<std::string> journal = m_device.NewJournalLines();
    bool applied = std::any_of(journal.begin(), journal.end(), [](const std::string& line) {
      return line.starts_with("RegSetValue HKCU \\ControlPanel\\Volume Volume");
    });
    EXPECT_EQ(applied, option == u"1");
    EXPECT_FALSE(std::any_of(journal.begin(), journal.end(), [](const std::string& line) {
      return line.starts_with("SendMessage") || line.starts_with("PostMessage");
    }));
    EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), option == u"1" ? u"1" : u"3");
    EXPECT_EQ(Value(GlobalConfigPath(), u"SwitchOption"), option);
    driver->Close();
  }
}

// Given the folder box, Backup and Restore should ask, copy and tell the
// outcome; a folder picked with the browser lands in the box.
TEST_F(ModeManagerTest, BacksUpAndRestoresThroughTheFolderBox) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, u"1", u"-1");
  platform::CreateDirectory(u"\\Card");
  auto driver = Open();
  driver->Tap(driver->ControlWithText(u"Backup"));
  EXPECT_EQ(Notice(*driver), u"You must select a Backup/Restore folder");

  driver->Tap(driver->ControlWithText(u"..."));
  Hwnd tree = driver->Controls(platform::kTreeViewClass).at(0);
  driver->TapInside(tree, {9, 8});  // the root's expand button
  std::vector<kiv::test::ItemState> rows = driver->State(tree).items;
  auto card = std::find_if(rows.begin(), rows.end(),
                           [](const auto& row) { return row.texts.at(0) == u"Card"; });
  ASSERT_NE(card, rows.end());
  driver->TapInside(tree, {60, static_cast<int>(card - rows.begin()) * 17 + 8});
  driver->Tap(driver->ControlWithText(u"Select"));
  EXPECT_EQ(driver->State(m_folderBox).text, u"\\Card");

  EXPECT_EQ(Answer(*driver, u"Backup", u"Yes"), u"Backup All Your Modes ?");
  EXPECT_EQ(Notice(*driver), u"Backup/Restore succeed");
  EXPECT_TRUE(platform::GetFileAttributes(u"\\Card\\KivBackup\\KivModes\\KivMode3.txt"));

  WriteModes({{1, {u"X", u""}}, {2, {u"Y", u""}}}, u"1", u"-1");
  EXPECT_EQ(Answer(*driver, u"Restore", u"Yes"), u"Restore All Your Modes ?");
  EXPECT_EQ(Notice(*driver), u"Some files were not Found");
  EXPECT_EQ(ModeSetOnDisk().size(), 2u);

  TypeInto(*driver, m_folderBox, u"\\KivBackup");
  EXPECT_EQ(driver->State(m_folderBox).text, u"\\Card\\KivBackup");
  Answer(*driver, u"Restore", u"Yes");
  EXPECT_EQ(Notice(*driver), u"Backup/Restore succeed");
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"B", u"C"}));

  Answer(*driver, u"Restore", u"No");
  EXPECT_EQ(Notice(*driver), u"Some files were not Found");
  driver->Close();
}

// Given a gap in the modes (a mode file deleted by hand), the window's own
// backup should restore, bringing back what it holds and keeping the modes
// made since.
TEST_F(ModeManagerTest, RestoresItsOwnBackupOfAGappedSet) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}, {4, {u"D", u""}}}, u"1", u"-1");
  platform::DeleteFile(ModeFilePath(2));
  platform::CreateDirectory(u"\\My Documents");
  auto driver = Open();
  TypeInto(*driver, m_folderBox, u"\\My Documents");
  Answer(*driver, u"Backup", u"Yes");
  EXPECT_EQ(Notice(*driver), u"Backup/Restore succeed");

  platform::SaveTextFile(ModeFilePath(1), test::ModeText({u"Changed", u""}));
  platform::SaveTextFile(ModeFilePath(2), test::ModeText({u"New", u""}));
  platform::SetWindowText(m_folderBox, u"\\My Documents\\KivBackup");
  Answer(*driver, u"Restore", u"Yes");
  EXPECT_EQ(Notice(*driver), u"Backup/Restore succeed");
  EXPECT_EQ(Listed(*driver), (std::vector<std::u16string>{u"A", u"New", u"C", u"D"}));
  driver->Close();
}

}  // namespace
}  // namespace kiv
