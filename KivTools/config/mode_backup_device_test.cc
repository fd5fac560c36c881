#include "KivTools/config/mode_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KivTools/config/mode_files_test_util.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using test::FileText;
using test::ModeSetOnDisk;
using test::WriteModes;
using Set = std::map<int, std::u16string>;

constexpr std::u16string_view kCard = u"\\Storage Card";
constexpr std::u16string_view kBackup = u"\\Storage Card\\KivBackup";

class ModeBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CreateDirectory(kCard);
    WriteModes({{1, {u"A", u"3:-1:/"}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, u"2", u"-1");
  }

  // Every file under a host folder with its bytes, by path.
  std::map<std::string, std::string> Tree(std::u16string_view devicePath) const {
    std::map<std::string, std::string> tree;
    fs::path root = m_device.HostPath(devicePath);
    if (!fs::exists(root)) {
      return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::string relative = fs::relative(entry.path(), root).string();
      if (entry.is_directory()) {
        tree[relative + "/"] = "";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        tree[relative] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return tree;
  }
  std::map<std::string, std::string> Install() const {
    return Tree(u"\\Program Files\\Kivanta\\KivModes");
  }

  test::TestDevice m_device;
};

// Given a backup and later changes, restoring should bring back exactly the
// backed-up set: its modes, lists and global file, and no other mode.
TEST_F(ModeBackupTest, RestoreBringsBackExactlyTheBackedUpSet) {
  std::map<std::string, std::string> modesBefore = Install();
  ASSERT_TRUE(BackupModes(kCard));
  EXPECT_EQ(Tree(u"\\Storage Card\\KivBackup\\KivModes"), modesBefore);
  EXPECT_TRUE(FileText(u"\\Storage Card\\KivBackup\\KivCallFilter\\KivList3.txt"));

  WriteModes({{1, {u"X", u""}}, {2, {u"Y", u""}}, {3, {u"Z", u""}}, {4, {u"W", u""}}}, u"4", u"1");
  ASSERT_TRUE(RestoreModes(kBackup));
  EXPECT_EQ(Install(), modesBefore);
  EXPECT_EQ(ModeSetOnDisk(), (Set{{1, u"A|3:-1:/|A"}, {2, u"B||B"}, {3, u"C||C"}}));
  EXPECT_FALSE(platform::GetFileAttributes(CallFilterListPath(4)));
}

// Given an earlier backup of more modes, a new backup should hold only the
// modes that exist now, and no temporary file should be left anywhere.
TEST_F(ModeBackupTest, ABackupReplacesTheEarlierOneWhole) {
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}, {4, {u"D", u""}}}, u"1", u"-1");
  ASSERT_TRUE(BackupModes(u"\\Storage Card\\"));
  WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  ASSERT_TRUE(BackupModes(kCard));
  std::map<std::string, std::string> backup = Tree(kBackup);
  EXPECT_FALSE(backup.contains("KivModes/KivMode3.txt"));
  EXPECT_FALSE(backup.contains("KivCallFilter/KivList4.txt"));
  EXPECT_TRUE(backup.contains("KivModes/KivMode2.txt"));
  for (const auto& [path, bytes] : backup) {
    EXPECT_EQ(path.find("kivtmp"), std::string::npos) << path;
  }
}

// Given a backup that cannot be completed (a list's place taken by a
// folder), the earlier backup should stay as it was, without debris.
TEST_F(ModeBackupTest, AFailedBackupLeavesTheEarlierOne) {
  ASSERT_TRUE(BackupModes(kCard));
  std::map<std::string, std::string> earlier = Tree(kBackup);
  platform::DeleteFile(u"\\Storage Card\\KivBackup\\KivCallFilter\\KivList2.txt");
  platform::CreateDirectory(u"\\Storage Card\\KivBackup\\KivCallFilter\\KivList2.txt");
  earlier = Tree(kBackup);
  WriteModes({{1, {u"New", u""}}, {2, {u"B", u""}}}, u"1", u"-1");
  EXPECT_FALSE(BackupModes(kCard));
  EXPECT_EQ(Tree(kBackup), earlier);
}

// Given a folder that cannot take a backup, nothing should be written.
TEST_F(ModeBackupTest, RefusesAFolderThatCannotHoldIt) {
  platform::SaveTextFile(u"\\Storage Card\\note.txt", u"x");
  for (std::u16string_view folder : {u"\\Missing", u"\\Storage Card\\note.txt"}) {
    EXPECT_FALSE(BackupModes(folder));
    EXPECT_FALSE(platform::GetFileAttributes(std::u16string(folder) + u"\\KivBackup"));
  }
}

// Given a backup that is not whole, restoring should change nothing.
TEST_F(ModeBackupTest, RefusesAnIncompleteOrForeignBackup) {
  const struct {
    const char* given;
    std::u16string folder;
    std::u16string removed;
    std::u16string garbage;
  } cases[] = {
      {"the folder chosen for the backup", std::u16string(kCard), u"", u""},
      {"the install folder itself", u"\\Program Files\\Kivanta\\", u"", u""},
      {"a mode missing in the middle", std::u16string(kBackup), u"\\KivModes\\KivMode2.txt", u""},
      {"no global file", std::u16string(kBackup), u"\\KivModes\\KivPhone.txt", u""},
      {"a garbage mode file", std::u16string(kBackup), u"", u"\\KivModes\\KivMode3.txt"},
      {"a garbage global file", std::u16string(kBackup), u"", u"\\KivModes\\KivPhone.txt"},
  };
  WriteModes({{1, {u"Now", u""}}, {2, {u"Kept", u""}}, {3, {u"As is", u""}}}, u"3", u"-1");
  platform::CreateDirectory(u"\\Storage Card\\Copy");
  std::map<std::string, std::string> before = Install();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_TRUE(BackupModes(u"\\Storage Card\\Copy"));
    std::u16string copy = u"\\Storage Card\\Copy\\KivBackup";
    if (!c.removed.empty()) {
      platform::DeleteFile(copy + c.removed);
    }
    if (!c.garbage.empty()) {
      platform::SaveTextFile(copy + c.garbage, u"\x01\x02garbage");
    }
    std::u16string folder = c.folder == kBackup ? copy : c.folder;
    EXPECT_FALSE(RestoreModes(folder));
    EXPECT_EQ(Install(), before);
  }
}

}  // namespace
}  // namespace kiv
