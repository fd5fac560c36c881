#include "KivTools/ui/settings/settings_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "KivTools/ui/settings/editor_test_fixture.h"
#include "platform/gdi.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::EditorFixture;

class SettingsEditorTest : public EditorFixture {};

// Given the current mode, the editor should open on it with the Volumes
// page checked or greyed by its Enable key; a current mode out of range
// opens mode 1.
TEST_F(SettingsEditorTest, OpensOnTheCurrentMode) {
  const struct {
    std::u16string_view current;
    std::u16string_view enableVolume;
    int position;
    std::u16string_view name;
  } cases[] = {
      {u"3", u"1", 2, u"Normal"},
      {u"3", u"0", 2, u"Normal"},
      {u"0", u"1", 0, u"Mute"},
      {u"9", u"1", 0, u"Mute"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current.begin(), c.current.end()));
    SetCurrentMode(c.current);
    SetModeValues(c.position + 1, {{u"EnableVolume", c.enableVolume}});
    OpenEditor();
    auto modes = StateAt(70, 10);
    EXPECT_EQ(modes.selected, c.position);
    EXPECT_EQ(modes.text, c.name);
    EXPECT_EQ(StateAt(70, 35).text, u"Volumes");
    const bool enabled = c.enableVolume == u"1";
    EXPECT_EQ(State(EnableBox()).check, enabled ? 1 : 0);
    EXPECT_EQ(StateAt(185, 78).enabled, enabled);
    driver().Close();
    m_driver.reset();
  }
}

// Given a changed value, "Close" should ask; "Save" writes the file, "Close"
// leaves it; either way the window ends.
TEST_F(SettingsEditorTest, CloseAsksWhetherToSaveAChange) {
  const struct {
    std::u16string_view answer;
    std::u16string_view stored;
  } cases[] = {{u"Save", u"5"}, {u"Close", u"4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer.begin(), c.answer.end()));
    SetModeValues(3, {{u"System Volume", u"4"}});
    OpenEditor();
    ChooseAt(185, 78, 5);
    EXPECT_EQ(ModeValue(3, u"System Volume"), u"4");
    driver().Tap(CloseButton());
    ASSERT_TRUE(Asking());
    Answer(c.answer);
    EXPECT_EQ(driver().Result(), 0);
    EXPECT_EQ(ModeValue(3, u"System Volume"), c.stored);
    m_driver.reset();
  }
}

// Given a mode file that cannot be written, every way of saving should say
// so and keep the change unsaved in the window: Close asks again, the mode
// stays chosen.
TEST_F(SettingsEditorTest, AFailedSaveSaysSoAndKeepsTheChange) {
  enum class Way { SaveButton, CloseAnsweredSave, ModeChangeAnsweredSave };
  for (Way way : {Way::SaveButton, Way::CloseAnsweredSave, Way::ModeChangeAnsweredSave}) {
    SCOPED_TRACE(static_cast<int>(way));
    SetModeValues(3, {{u"System Volume", u"4"}});
    const std::filesystem::path file = m_device.HostPath(ModeFilePath(3));
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    OpenEditor();
    ChooseAt(185, 78, 5);
    if (way == Way::SaveButton) {
      driver().Tap(SaveButton());
    } else {
      way == Way::CloseAnsweredSave ? driver().Tap(CloseButton()) : Choose(At(70, 10), 0);
      ASSERT_TRUE(Asking());
      Answer(u"Save");
    }
    ASSERT_NE(driver().ControlWithText(u"The settings could not be saved"), Hwnd::None);
    Answer(u"OK");
    EXPECT_FALSE(driver().Finished());
    EXPECT_EQ(StateAt(70, 10).text, u"Normal");
    EXPECT_EQ(StateAt(185, 78).selected, 5);
    EXPECT_EQ(ModeValue(3, u"System Volume"), u"4");
    driver().Tap(CloseButton());
    EXPECT_TRUE(Asking());
    Answer(u"Close");
    EXPECT_EQ(driver().Result(), 0);
    m_driver.reset();
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

// Given a change and a choice of another mode answered with "Save", the
// change should be written and the other mode opened.
TEST_F(SettingsEditorTest, ChangingModeSavesWhenAnswered) {
  SetModeValues(3, {{u"System Volume", u"4"}});
  OpenEditor();
  ChooseAt(185, 78, 5);
  const platform::Hwnd modes = At(70, 10);
  Choose(modes, 0);
  ASSERT_TRUE(Asking());
  EXPECT_FALSE(State(modes).dropped) << "the question takes the focus, and the list closes";
  EXPECT_FALSE(State(modes).focused);
  Answer(u"Save");
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"5");
  EXPECT_EQ(StateAt(70, 10).text, u"Mute");
  driver().Tap(CloseButton());
  EXPECT_FALSE(Asking());
  EXPECT_EQ(driver().Result(), 0);
}

// Given a change and a choice of another mode answered with "Close", the
// change should be dropped and closing afterwards should not ask again.
TEST_F(SettingsEditorTest, ChangingModeDropsAnUnsavedChange) {
  OpenEditor();
  ChooseAt(185, 78, 0);
  Choose(At(70, 10), 0);
  ASSERT_TRUE(Asking());
  Answer(u"Close");
  EXPECT_EQ(StateAt(70, 10).text, u"Mute");
  EXPECT_EQ(StateAt(185, 78).selected, 1);
  driver().Tap(CloseButton());
  EXPECT_TRUE(driver().Finished());
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"4");
}

// Given "Save", the window should stay on the same mode; a later change
// followed by "Close" asks again.
TEST_F(SettingsEditorTest, SaveKeepsTheWindowOpen) {
  OpenEditor();
  ChooseAt(185, 78, 2);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"2");
  EXPECT_FALSE(driver().Finished());
  EXPECT_EQ(StateAt(70, 10).text, u"Normal");
  EXPECT_TRUE(State(CloseButton()).focused);
  ChooseAt(185, 103, 1);
  driver().Tap(CloseButton());
  ASSERT_TRUE(Asking());
  Answer(u"Save");
  EXPECT_EQ(ModeValue(3, u"Phone Volume"), u"1");
}

// Given actions that write no key (choosing pages and modes, the play,
// start and "abc" buttons), the window should close without a question.
TEST_F(SettingsEditorTest, OnlyEditsAskTheSaveQuestion) {
  const struct {
    const char* action;
    std::function<void(SettingsEditorTest&)> run;
    bool asks;
  } cases[] = {
      {"pages",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kPowerPage);
         t.ChoosePage(test::kSoundsPage);
       },
       false},
      {"another mode", [](SettingsEditorTest& t) { t.Choose(t.At(70, 10), 3); }, false},
      {"abc",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kPhonePage);
         t.TapAt(198, 78);
       },
       false},
      {"play",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kNotificationsPage);
         t.TapAt(200, 124);
       },
       false},
      {"start",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kMiscPage);
         t.TapAt(200, 180);
       },
       false},
      {"a switch",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kSoundsPage);
         t.TapAt(20, 78);
       },
       true},
      {"the Enable box", [](SettingsEditorTest& t) { t.driver().Tap(t.EnableBox()); }, true},
      {"the notification list",
       [](SettingsEditorTest& t) {
         t.ChoosePage(test::kNotificationsPage);
         t.ChooseAt(20, 78, 1);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    OpenEditor();
    c.run(*this);
    driver().Tap(CloseButton());
    EXPECT_EQ(Asking(), c.asks);
    if (c.asks) {
      Answer(u"Close");
    }
    EXPECT_TRUE(driver().Finished());
    m_driver.reset();
  }
}

// Given the Enable check box is unchecked, the page should grey, store "0"
// and ask on closing; checking it again restores the page and "1".
TEST_F(SettingsEditorTest, TheEnableBoxGreysThePage) {
  OpenEditor();
  ChoosePage(test::kCommunicationPage);
  driver().Tap(EnableBox());
  EXPECT_FALSE(StateAt(20, 78).enabled);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"EnableRadioBT"), u"0");
  driver().Tap(EnableBox());
  EXPECT_TRUE(StateAt(20, 78).enabled);
  driver().Tap(CloseButton());
  ASSERT_TRUE(Asking());
  Answer(u"Save");
  EXPECT_EQ(ModeValue(3, u"EnableRadioBT"), u"1");
}

// Given the close message, the window should end at once without a
// question and without saving.
TEST_F(SettingsEditorTest, TheCloseMessageEndsWithoutAQuestion) {
  OpenEditor();
  ChooseAt(185, 78, 0);
  driver().Close();
  EXPECT_TRUE(driver().Finished());
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"4");
}

// Given a missing mode file before others, each list entry should still
// edit its own mode: the entry "Normal" edits mode 3, not mode 2.
TEST_F(SettingsEditorTest, KeepsTheRealModeNumbersAcrossAGap) {
  platform::DeleteFile(ModeFilePath(2));
  SetCurrentMode(u"4");
  OpenEditor();
  auto modes = StateAt(70, 10);
  ASSERT_EQ(modes.items.size(), 4u);
  EXPECT_EQ(modes.items[1].texts[0], u"Normal");
  EXPECT_EQ(modes.text, u"Loud");
  ChooseAt(185, 78, 0);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(4, u"System Volume"), u"0");
  Choose(At(70, 10), 1);
  EXPECT_EQ(StateAt(185, 78).selected, 4);
  ChooseAt(185, 78, 3);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"3");
  EXPECT_FALSE(platform::GetFileAttributes(ModeFilePath(2)).has_value());
  auto images = platform::GetDisplayList(driver().Window());
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(images.back().text, u"res:119");
}

// Given the current mode's file is gone, the editor should open the first
// mode that exists.
TEST_F(SettingsEditorTest, OpensTheFirstModeWhenTheCurrentOneIsGone) {
  platform::DeleteFile(ModeFilePath(3));
  OpenEditor();
  EXPECT_EQ(StateAt(70, 10).text, u"Mute");
  EXPECT_EQ(StateAt(185, 78).selected, 1);
}

// Given the open mode's file is deleted meanwhile, "Save" should write the
// whole mode again with the change.
TEST_F(SettingsEditorTest, SavesAModeDeletedWhileOpen) {
  OpenEditor();
  platform::DeleteFile(ModeFilePath(3));
  ChooseAt(185, 78, 1);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"System Volume"), u"1");
  EXPECT_EQ(ModeValue(3, u"Mode Name"), u"Normal");
}

// Given logging is on, opening should log its header and its eight steps
// in order.
TEST_F(SettingsEditorTest, LogsTheOpeningSteps) {
  ConfigFile log;
  log.Open(EventLogPath());
  log.SetValue(u"LogMessages", u"1");
  log.Save();
  OpenEditor();
  driver().Close();
  ConfigFile written;
  written.Open(EventLogPath());
  const std::u16string& text = written.Text();
  size_t at = text.find(u"  ****Open Settings****");
  ASSERT_NE(at, std::u16string::npos);
  for (std::u16string_view step :
       {u"Modes Available Checked", u"Components Created", u"Default Values Filled",
        u"Outlook Categories Listed", u"Notifications List Created", u"Notiftone List Created",
        u"Ringtone List Created", u"Default Mode Loaded", u"Settings Load done"}) {
    size_t next = text.find(u"\n\t- " + std::u16string(step) + u" 0s", at);
    EXPECT_NE(next, std::u16string::npos) << std::string(step.begin(), step.end());
    at = next == std::u16string::npos ? at : next;
  }
}

}  // namespace
}  // namespace kiv
