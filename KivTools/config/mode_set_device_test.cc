#include "KivTools/config/mode_set.h"

#include <gtest/gtest.h>

#include "KivTools/config/mode_files_test_util.h"
#include "common/install_folder.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using test::ModeSetOnDisk;
using test::ModeSpec;
using test::Value;
using test::WriteModes;
using Set = std::map<int, std::u16string>;

class ModeSetTest : public ::testing::Test {
 protected:
  test::TestDevice m_device;
};

// Given four modes with lists and references, deleting mode 2 should move
// modes 3 and 4 down with their lists and rules, and the references follow.
TEST_F(ModeSetTest, DeleteMovesListsAndReferencesWithTheirModes) {
  WriteModes({{1, {u"Mute", u"2:2:Work/3:-1:/4:0:/"}},
              {2, {u"Quiet", u""}},
              {3, {u"Normal", u"1:-1:/"}},
              {4, {u"Loud", u"4:2:/"}}},
             u"4", u"3");
  DeleteMode(2);
  EXPECT_EQ(
      ModeSetOnDisk(),
      (Set{{1, u"Mute|2:-1:/3:0:/|Mute"}, {2, u"Normal|1:-1:/|Normal"}, {3, u"Loud|3:2:/|Loud"}}));
  EXPECT_FALSE(platform::GetFileAttributes(CallFilterListPath(4)));
  EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), u"3");
  EXPECT_EQ(Value(GlobalConfigPath(), u"SwitchMode"), u"2");
  // Keys that do not hold mode numbers stay.
  EXPECT_EQ(Value(ModeFilePath(2), u"Switch Time"), u"12345:08:00/");
}

// Given references to the deleted mode, the current mode should fall back
// to mode 1 and the recorded one to none; others keep their bytes.
TEST_F(ModeSetTest, ReferencesToTheDeletedModeFallBack) {
  const struct {
    const char* given;
    int deleted;
    std::u16string defaultMode, switchMode;
    std::u16string followedDefault, followedSwitch;
  } cases[] = {
      {"the current mode deleted", 3, u"3", u"-1", u"1", u"-1"},
      {"the recorded mode deleted", 2, u"1", u"2", u"1", u"-1"},
      {"the first mode deleted while current", 1, u"1", u"3", u"1", u"2"},
      {"references below the deleted mode", 3, u"2", u"1", u"2", u"1"},
      {"a reference to a missing mode", 1, u"5", u"-1", u"1", u"-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, c.defaultMode, c.switchMode);
    std::optional<std::vector<uint8_t>> before = platform::ReadFileBytes(GlobalConfigPath());
    DeleteMode(c.deleted);
    EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), c.followedDefault);
    EXPECT_EQ(Value(GlobalConfigPath(), u"SwitchMode"), c.followedSwitch);
    if (c.followedDefault == c.defaultMode && c.followedSwitch == c.switchMode) {
      EXPECT_EQ(platform::ReadFileBytes(GlobalConfigPath()), before);
    }
  }
}

// Given a gap in the numbers, deleting should close it too, and a list left
// at a number without mode should not be taken over.
TEST_F(ModeSetTest, DeleteClosesEveryGap) {
  WriteModes({{1, {u"A", u"5:-1:/"}}, {2, {u"B", u""}}, {4, {u"D", u""}}, {5, {u"E", u""}}}, u"5",
             u"4");
  platform::SaveTextFile(CallFilterListPath(3), test::ListText(u"stale"));
  DeleteMode(1);
  EXPECT_EQ(ModeSetOnDisk(), (Set{{1, u"B||B"}, {2, u"D||D"}, {3, u"E||E"}}));
  EXPECT_EQ(Value(GlobalConfigPath(), u"DefaultMode"), u"3");
  EXPECT_EQ(Value(GlobalConfigPath(), u"SwitchMode"), u"2");
}

TEST(CalendarRuleRenumberingTest, FollowsOrDropsEachRule) {
  ModeRenumbering renumbering{0, 1, 0, 2, 3, 0, 0, 0};  // mode 2 deleted of 4
  const struct {
    std::u16string value, followed;
  } cases[] = {
      {u"", u""},
      {u"1:2:Work/", u"1:2:Work/"},
      {u"2:2:Work/3:-1:/4:0:/", u"2:-1:/3:0:/"},
      {u"4:1:Home, Work/tail", u"3:1:Home, Work/tail"},
      {u"9:1:x/x:1:y/nocolon/", u"9:1:x/x:1:y/nocolon/"},
      {u"2:1:", u"2:1:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenumberCalendarRules(c.value, renumbering), c.followed);
  }
}

// Given a name, renaming should store it without "<" and ">" and cut to 49
// characters, so that it adds nothing to the mode; an empty name changes
// nothing.
TEST_F(ModeSetTest, RenameStoresANameTheFileCanHold) {
  const struct {
    std::u16string typed, stored;
  } cases[] = {
      {u"Work", u"Work"},
      {u"Home>Work", u"HomeWork"},
      {std::u16string(49, u'n'), std::u16string(49, u'n')},
      {std::u16string(60, u'n'), std::u16string(49, u'n')},
      {u">", u""},
      {u"<PhoneNumber : 0612345678", u"PhoneNumber : 0612345678"},
      {u"<Sound : 0><", u"Sound : 0"},
  };
  for (const auto& c : cases) {
    WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
    std::u16string name = StorableModeName(c.typed);
    EXPECT_EQ(name, c.stored);
    EXPECT_EQ(RenameMode(2, name), !name.empty());
    EXPECT_EQ(Value(ModeFilePath(2), u"Mode Name"), name.empty() ? u"B" : name);
    EXPECT_EQ(Value(ModeFilePath(2), u"PhoneNumber"), u"");
    EXPECT_EQ(Value(ModeFilePath(2), u"Sound"), u"");
    EXPECT_EQ(ListModes().size(), 2u);
  }
}

// Given a mode to copy, Add should make a full copy under the first free
// number, never over an existing mode, and nothing when seven exist.
TEST_F(ModeSetTest, AddCopiesTheModeUnderTheFirstFreeNumber) {
  WriteModes({{1, {u"A", u"2:-1:/"}}, {2, {u"B", u""}}, {4, {u"D", u""}}}, u"1", u"-1");
  platform::SaveTextFile(ModeFilePath(1),
                         test::ModeText({u"A", u"2:-1:/"}) + u"\n\t<CellLacID : 12-34/>");
  EXPECT_EQ(AddModeCopy(1, u"Copy"), 3);
  std::u16string copy = *test::FileText(ModeFilePath(3));
  std::u16string original = *test::FileText(ModeFilePath(1));
  EXPECT_EQ(copy.replace(copy.find(u"Copy"), 4, u"A"), original);
  EXPECT_EQ(Value(ModeFilePath(4), u"Mode Name"), u"D");

  for (int next : {5, 6, 7}) {
    EXPECT_EQ(AddModeCopy(2, u"More"), next);
  }
  EXPECT_EQ(AddModeCopy(2, u"Eighth"), std::nullopt);
  EXPECT_EQ(AddModeCopy(2, u""), std::nullopt);
  EXPECT_EQ(ListModes().size(), 7u);
}

// Given a mode set to let only its listed numbers ring, its copy should
// filter by the same list; a list left at the new number by no mode goes.
TEST_F(ModeSetTest, AddCopiesTheNumberList) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  platform::SaveTextFile(CallFilterListPath(3), test::ListText(u"stale"));
  EXPECT_EQ(AddModeCopy(2, u"Copy"), 3);
  EXPECT_EQ(Value(CallFilterListPath(3), u"NumbersList"), u"B");

  platform::DeleteFile(CallFilterListPath(1));
  platform::SaveTextFile(CallFilterListPath(4), test::ListText(u"stale"));
  EXPECT_EQ(AddModeCopy(1, u"Bare"), 4);
  EXPECT_FALSE(platform::GetFileAttributes(CallFilterListPath(4)));
  EXPECT_EQ(Value(CallFilterListPath(2), u"NumbersList"), u"B");
}

// Given user icons, deleting a mode should take its icons away and move
// the icons of the modes above with them, replacing what lay at the new
// number.
TEST_F(ModeSetTest, DeleteMovesIconsWithTheirModes) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}, {4, {u"D", u""}}}, u"1", u"-1");
  auto icon = [](int mode, std::u16string_view extension, std::u16string_view owner) {
    platform::SaveTextFile(ModeIconPath(mode, extension), owner);
  };
  icon(1, u"bmp", u"A");
  icon(2, u"bmp", u"B");
  icon(3, u"png", u"C");
  icon(4, u"gif", u"D");
  icon(4, u"jpg", u"D");
  DeleteMode(2);
  std::map<std::u16string, std::u16string> icons;
  for (const platform::FindData& file :
       platform::FindFiles(GetInstallFolder() + u"\\KivIcons\\*")) {
    std::optional<std::vector<uint8_t>> bytes =
        platform::ReadFileBytes(GetInstallFolder() + u"\\KivIcons\\" + file.name);
    icons[file.name] = std::u16string(bytes->begin(), bytes->end());
  }
  EXPECT_EQ(icons, (std::map<std::u16string, std::u16string>{
                       {u"1.bmp", u"A"}, {u"2.png", u"C"}, {u"3.gif", u"D"}, {u"3.jpg", u"D"}}));
}

}  // namespace
}  // namespace kiv
