#include "KivTools/config/mode_backup.h"

#include "KivTools/config/set_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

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
constexpr std::u16string_view kInstall = u"\\Program Files\\Kivanta";
constexpr std::u16string_view kLists = u"\\Program Files\\Kivanta\\KivCallFilter";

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
  // The mode files, lists and whatever else lies beside them in a set's
  // root folder.
  std::map<std::string, std::string> WholeSet(std::u16string_view root) const {
    std::map<std::string, std::string> set;
    for (std::u16string folder : {u"\\KivModes", u"\\KivCallFilter"}) {
      for (auto& [path, bytes] : Tree(std::u16string(root) + folder)) {
        set[std::string(folder.begin() + 1, folder.end()) + "/" + path] = bytes;
      }
    }
    for (const platform::FindData& file : platform::FindFiles(std::u16string(root) + u"\\*.txt")) {
      set[std::string(file.name.begin(), file.name.end())] = "";
    }
    return set;
  }

  test::TestDevice m_device;
};

// Given a backup and later changes, restoring should bring back the
// backed-up files and delete nothing: modes and lists made after the backup
// stay.
TEST_F(ModeBackupTest, RestoreCopiesTheBackupOverAndDeletesNothing) {
  std::map<std::string, std::string> modesBefore = Install();
  ASSERT_TRUE(BackupModes(kCard));
  EXPECT_EQ(Tree(u"\\Storage Card\\KivBackup\\KivModes"), modesBefore);
  EXPECT_TRUE(FileText(u"\\Storage Card\\KivBackup\\KivCallFilter\\KivList3.txt"));

  WriteModes({{1, {u"X", u""}}, {2, {u"Y", u""}}, {3, {u"Z", u""}}, {4, {u"W", u""}}}, u"4", u"1");
  ASSERT_TRUE(RestoreModes(kBackup));
  EXPECT_EQ(ModeSetOnDisk(), (Set{{1, u"A|3:-1:/|A"}, {2, u"B||B"}, {3, u"C||C"}, {4, u"W||W"}}));
  EXPECT_EQ(test::Value(GlobalConfigPath(), u"DefaultMode"), u"2");
}

// Given a backup with a gap in its modes, or without its global file, or
// whose mode file the settings editor wrote without a block, restoring
// should copy what it holds and keep the rest.
TEST_F(ModeBackupTest, RestoresWhatABackupHolds) {
  const struct {
    const char* given;
    std::u16string removed;
    std::u16string replaced;
    Set restored;
    std::u16string defaultMode;
  } cases[] = {
      {"a gap in the modes", u"\\KivModes\\KivMode2.txt", u"",
       Set{{1, u"A|3:-1:/|A"}, {2, u"Y||B"}, {3, u"C||C"}}, u"2"},
      {"no global file", u"\\KivModes\\KivPhone.txt", u"",
       Set{{1, u"A|3:-1:/|A"}, {2, u"B||B"}, {3, u"C||C"}}, u"3"},
      {"a mode file without its block", u"", u"\\KivModes\\KivMode3.txt",
       Set{{1, u"A|3:-1:/|A"}, {2, u"B||B"}, {3, u"Edited||C"}}, u"2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteModes({{1, {u"A", u"3:-1:/"}}, {2, {u"B", u""}}, {3, {u"C", u""}}}, u"2", u"-1");
    ASSERT_TRUE(BackupModes(kCard));
    if (!c.removed.empty()) {
      platform::DeleteFile(std::u16string(kBackup) + c.removed);
    }
    if (!c.replaced.empty()) {
      platform::SaveTextFile(std::u16string(kBackup) + c.replaced, u"<Mode Name : Edited>\n");
    }
    WriteModes({{1, {u"X", u""}}, {2, {u"Y", u""}}, {3, {u"Z", u""}}}, u"3", u"-1");
    EXPECT_TRUE(RestoreModes(kBackup));
    EXPECT_EQ(ModeSetOnDisk(), c.restored);
    EXPECT_EQ(test::Value(GlobalConfigPath(), u"DefaultMode"), c.defaultMode);
  }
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

// Given a folder that is no backup, a file larger than a data file can be,
// or a target that cannot be written, restoring should change nothing.
TEST_F(ModeBackupTest, RefusesWhatIsNoBackupOrCannotBeRestoredWhole) {
  const struct {
    const char* given;
    std::u16string folder;
    std::function<void(const std::u16string& copy)> spoil;
  } cases[] = {
      {"the folder chosen for the backup", u"\\Storage Card\\Copy", nullptr},
      {"the install folder itself", u"\\Program Files\\Kivanta\\", nullptr},
      {"lists alone", u"",
       [](const std::u16string& copy) {
         for (int mode = 1; mode <= 3; ++mode) {
           platform::DeleteFile(copy + Format(u"\\KivModes\\KivMode%d.txt", {mode}));
         }
         platform::DeleteFile(copy + u"\\KivModes\\KivPhone.txt");
       }},
      {"a mode file of 300 kB", u"",
       [](const std::u16string& copy) {
         platform::SaveTextFile(copy + u"\\KivModes\\KivMode2.txt",
                                u"<Mode>\n" + std::u16string(300 * 1024, u'x') + u"\n<\\Mode>");
       }},
      {"a list just above the limit", u"",
       [](const std::u16string& copy) {
         std::vector<uint8_t> bytes(kMaxSetFileBytes + 1, 'x');
         platform::WriteFileBytes(copy + u"\\KivCallFilter\\KivList1.txt", bytes);
       }},
      {"a read-only target", u"",
       [this](const std::u16string&) {
         fs::permissions(m_device.HostPath(ModeFilePath(2)), fs::perms::owner_write,
                         fs::perm_options::remove);
       }},
  };
  platform::CreateDirectory(u"\\Storage Card\\Copy");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteModes({{1, {u"Now", u""}}, {2, {u"Kept", u""}}, {3, {u"As is", u""}}}, u"3", u"-1");
    std::map<std::string, std::string> before = Install();
    std::map<std::string, std::string> listsBefore = Tree(kLists);
    ASSERT_TRUE(BackupModes(u"\\Storage Card\\Copy"));
    std::u16string copy = u"\\Storage Card\\Copy\\KivBackup";
    // So that a restore would show.
    platform::SaveTextFile(copy + u"\\KivModes\\KivMode1.txt",
                           u"<Mode>\n\t<Mode Name : New>\n<\\Mode>");
    if (c.spoil) {
      c.spoil(copy);
    }
    EXPECT_FALSE(RestoreModes(c.folder.empty() ? copy : c.folder));
    EXPECT_EQ(Install(), before);
    EXPECT_EQ(Tree(kLists), listsBefore);
    fs::permissions(m_device.HostPath(ModeFilePath(2)), fs::perms::owner_write,
                    fs::perm_options::add);
  }
}

struct KillPoint {
  TransferPoint point;
  size_t index;
  bool takesEffect;  // the next start finishes the transfer
};

// Stops a transfer at every kind of point, as a kill would; the
// copies are 3 modes, 3 lists and the global file.
constexpr KillPoint kKillPoints[] = {
    {TransferPoint::Staged, 0, false},  {TransferPoint::Staged, 3, false},
    {TransferPoint::Staged, 6, false},  {TransferPoint::Marked, 0, true},
    {TransferPoint::Replaced, 0, true}, {TransferPoint::Replaced, 3, true},
    {TransferPoint::Replaced, 6, true}, {TransferPoint::Removed, 0, true},
};

std::string Describe(const KillPoint& kill) {
  const char* names[] = {"staged", "marked", "replaced", "removed"};
  return std::string(names[static_cast<int>(kill.point)]) + " " + std::to_string(kill.index);
}

class KilledTransferTest : public ModeBackupTest {
 protected:
  void TearDown() override { SetTransferInterruption(nullptr); }
  static void KillAt(const KillPoint& kill) {
    SetTransferInterruption([kill](TransferPoint point, size_t index) {
      return point == kill.point && index == kill.index;
    });
  }
  void WriteOld() const {
    WriteModes({{1, {u"A", u""}}, {2, {u"B", u""}}, {3, {u"C", u""}}, {4, {u"D", u""}}}, u"4",
               u"-1");
  }
  void WriteNew() const {
    WriteModes({{1, {u"X", u""}}, {2, {u"Y", u""}}, {3, {u"Z", u"1:-1:/"}}}, u"2", u"3");
  }
};

// Given a restore killed at any point, the next start should leave the
// install folder with the whole old set or the whole restored one, without
// staged files or marker.
TEST_F(KilledTransferTest, ARestoreKilledAnywhereIsWholeAfterTheNextStart) {
  WriteNew();
  ASSERT_TRUE(BackupModes(kCard));
  WriteOld();
  std::map<std::string, std::string> old = WholeSet(kInstall);
  ASSERT_TRUE(RestoreModes(kBackup));
  std::map<std::string, std::string> restored = WholeSet(kInstall);
  ASSERT_NE(old, restored);
  for (const KillPoint& kill : kKillPoints) {
    SCOPED_TRACE(Describe(kill));
    WriteOld();
    KillAt(kill);
    EXPECT_FALSE(RestoreModes(kBackup));
    SetTransferInterruption(nullptr);
    CreateDataFiles();
    EXPECT_EQ(WholeSet(kInstall), kill.takesEffect ? restored : old);
  }
}

// Given a backup killed at any point, the next look at the folder (a
// restore from it) should find the whole earlier backup or the whole new
// one.
TEST_F(KilledTransferTest, ABackupKilledAnywhereIsWholeAtTheNextLook) {
  WriteOld();
  ASSERT_TRUE(BackupModes(kCard));
  std::map<std::string, std::string> earlier = WholeSet(kBackup);
  WriteNew();
  ASSERT_TRUE(BackupModes(kCard));
  std::map<std::string, std::string> later = WholeSet(kBackup);
  ASSERT_NE(earlier, later);
  for (const KillPoint& kill : kKillPoints) {
    SCOPED_TRACE(Describe(kill));
    WriteOld();
    ASSERT_TRUE(BackupModes(kCard));
    WriteNew();
    KillAt(kill);
    EXPECT_FALSE(BackupModes(kCard));
    SetTransferInterruption(nullptr);
    EXPECT_TRUE(RestoreModes(kBackup));
    EXPECT_EQ(WholeSet(kBackup), kill.takesEffect ? later : earlier);
  }
}

}  // namespace
}  // namespace kiv
