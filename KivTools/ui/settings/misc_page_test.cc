#include "KivTools/ui/settings/misc_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KivTools/switching/switching_core.h"
#include "KivTools/ui/settings/editor_test_fixture.h"
#include "common/code_mask.h"
#include "platform/password.h"
#include "platform/registry.h"

namespace kiv {
namespace {

using platform::Hwnd;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class MiscPageTest : public test::EditorFixture {
 public:
  void OpenPage() {
    OpenEditor();
    ChoosePage(test::kMiscPage);
  }
  void Reset() {
    driver().Close();
    m_driver.reset();
  }
  // In the password dialog: the two fields, a prompt entry, Validate.
  void EnterPassword(std::u16string_view password, int promptDowns) {
    std::vector<Hwnd> fields = driver().Controls(platform::kEditClass);
    ASSERT_EQ(fields.size(), 2u);
    for (Hwnd field : fields) {
      driver().Tap(field);
      driver().Type(password);
    }
    driver().Tap(driver().Controls(platform::kComboBoxClass).at(1));
    for (int i = 0; i < promptDowns; ++i) {
      driver().Key(platform::VK_DOWN);
    }
    driver().Key(platform::VK_RETURN);
    driver().Tap(driver().ControlWithText(u"Validate"));
  }
};

// Given stored values, the page should show them; empty states show "No
// Change".
TEST_F(MiscPageTest, LoadsItsValues) {
  const struct {
    std::u16string_view screen, password, number, program, sound;
    int screenShown, passwordShown;
  } cases[] = {
      {u"3", u"1", u"0612345678", u"\\windows\\calc.exe", u"\\windows\\alarm1.wav", 3, 1},
      {u"", u"", u"", u"", u"", 5, 2},
      {u"6", u"0", u"", u"", u"", 6, 0},
  };
  for (const auto& c : cases) {
    SetModeValues(3, {{u"ScreenState", c.screen},
                      {u"PasswordState", c.password},
                      {u"PhoneNumber", c.number},
                      {u"ProgramToRun", c.program},
                      {u"ModeSound", c.sound}});
    OpenPage();
    EXPECT_EQ(StateAt(80, 156).selected, c.screenShown);
    EXPECT_EQ(StateAt(80, 83).selected, c.passwordShown);
    EXPECT_EQ(StateAt(80, 107).text, c.number);
    auto program = StateAt(15, 180);
    ASSERT_EQ(program.items.size(), 1u);
    EXPECT_EQ(program.text, c.program);
    EXPECT_EQ(StateAt(80, 132).text, c.sound);
    Reset();
  }
}

// Given a number of more than 29 characters and a screen choice, 29
// characters and the position should be stored.
TEST_F(MiscPageTest, StoresTheNumberAndTheScreen) {
  OpenPage();
  driver().Tap(At(80, 107));
  driver().Type(u"0123456789012345678901234567890123");
  ChooseAt(80, 156, 2);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"PhoneNumber"), u"01234567890123456789012345678");
  EXPECT_EQ(ModeValue(3, u"ScreenState"), u"2");
}

// Given a number typed with "<" and ">", they should not reach the file,
// where they would add an entry to the mode or end the value.
TEST_F(MiscPageTest, StoresNoEntryMarksFromTheNumber) {
  OpenPage();
  driver().Tap(At(80, 107));
  driver().Type(u"<BlockAcceptCall : 2>");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"PhoneNumber"), u"BlockAcceptCall : 2");
  EXPECT_EQ(ModeValue(3, u"BlockAcceptCall"), u"1");
}

// Given "No Change", or a cancelled password dialog, the state should be
// "2" and the password keys stay.
TEST_F(MiscPageTest, NoChangeAndCancelStoreStateTwo) {
  SetModeValues(3, {{u"PasswordState", u"1"}});
  const std::u16string value = ModeValue(3, u"PasswordValue");
  OpenPage();
  ChooseAt(80, 83, 0);
  ASSERT_NE(driver().ControlWithText(u"Validate"), Hwnd::None);
  driver().Tap(driver().ControlWithText(u"Cancel"));
  EXPECT_EQ(StateAt(80, 83).selected, 2);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"PasswordState"), u"2");
  EXPECT_EQ(ModeValue(3, u"PasswordValue"), value);
}

// Given a password set through the dialog, the mode should store it masked
// and, once applied with "SetMode", the device should have it active; the
// password never shows in clear in the journal, the log, the mode file or
// on the screen.
TEST_F(MiscPageTest, APasswordSetHereIsAppliedBySetMode) {
  ConfigFile log;
  log.Open(EventLogPath());
  log.SetValue(u"LogMessages", u"1");
  log.Save();
  const std::u16string password = u"Kiv4Secret!";
  OpenPage();
  ChooseAt(80, 83, 1);
  EnterPassword(password, 2);
  ASSERT_EQ(driver().ControlWithText(u"Validate"), Hwnd::None);
  EXPECT_EQ(StateAt(80, 83).text, u"Activate");
  driver().Tap(SaveButton());
  Reset();
  EXPECT_EQ(ModeValue(3, u"PasswordState"), u"1");
  EXPECT_EQ(ModeValue(3, u"PasswordType"), u"0");
  EXPECT_EQ(ModeValue(3, u"PasswordTimeout"), u"5");
  EXPECT_EQ(ModeValue(3, u"PasswordLen"), u"11");
  std::u16string masked = password;
  ApplyCodeMask(masked, masked.size());
  EXPECT_NE(ModeText(3).find(masked), std::u16string::npos);
  EXPECT_EQ(ModeText(3).find(password), std::u16string::npos);

  m_device.NewJournalLines();
  // What the word "SetMode 3" does.
  SetModeByHand(3);
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_THAT(journal, Contains(HasSubstr("SetPasswordActive 1 ***")));
  EXPECT_THAT(journal, Not(Contains(HasSubstr("Kiv4Secret"))));
  EXPECT_TRUE(platform::GetPasswordActive());
  EXPECT_TRUE(platform::CheckPassword(password));
  EXPECT_EQ(
      platform::RegReadDword(platform::Hive::LocalMachine,
                             u"\\Comm\\Security\\LASSD\\AE\\{50C13377-C66D-400C-889E-C316FC4AB374}",
                             u"AEFrequencyValue"),
      5u);
  ConfigFile written;
  written.Open(EventLogPath());
  EXPECT_NE(written.Text().find(u"****Open Settings****"), std::u16string::npos);
  EXPECT_EQ(written.Text().find(password), std::u16string::npos);
}

// Given the program list's drop-down closes, the file browser should open;
// cancelled, it clears the program; a sound picked in it is stored.
TEST_F(MiscPageTest, PicksInTheFileBrowser) {
  SetModeValues(3, {{u"ProgramToRun", u"\\windows\\cprog.exe"}});
  OpenPage();
  ChooseAt(15, 180, 0);
  ASSERT_NE(driver().ControlWithText(u"Select"), Hwnd::None);
  driver().Tap(driver().ControlWithText(u"Cancel"));
  EXPECT_EQ(StateAt(15, 180).text, u"");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"ProgramToRun"), u"");

  ChooseAt(80, 132, 0);
  Hwnd tree = driver().Controls(platform::kTreeViewClass).at(0);
  // The root's expand button, then Windows's, then the label of Alarm1.wav.
  auto rowOf = [&](std::u16string_view text) {
    auto rows = State(tree).items;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].texts.at(0) == text) {
        return std::pair<int, int>{static_cast<int>(i), rows[i].depth};
      }
    }
    ADD_FAILURE() << "no row";
    return std::pair<int, int>{0, 0};
  };
  auto [root, rootDepth] = rowOf(u"\\");
  driver().TapInside(tree, {rootDepth * 19 + 9, root * 17 + 8});
  auto [windows, windowsDepth] = rowOf(u"Windows");
  driver().TapInside(tree, {windowsDepth * 19 + 9, windows * 17 + 8});
  auto [alarm, alarmDepth] = rowOf(u"Alarm1.wav");
  driver().TapInside(tree, {(alarmDepth + 1) * 19 + 30, alarm * 17 + 8});
  driver().Tap(driver().ControlWithText(u"Select"));
  EXPECT_EQ(StateAt(80, 132).text, u"\\windows\\alarm1.wav");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"ModeSound"), u"\\windows\\alarm1.wav");
}

}  // namespace
}  // namespace kiv
