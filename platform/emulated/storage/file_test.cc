/*
 * These tests run the device file operations against a temporary host folder that the fixture sets
 * as the device root before each test and removes after it. A test prepares files directly on the
 * host with Put, calls the operations with device paths, and reads the result back from the host
 * with Get, so that the operations are not checked by means of themselves. The root is shared
 * state of the process, which is why the fixture clears it before deleting the folder. The first
 * tests cover how a device path becomes a host path, the later ones saving, mapping, appending,
 * copying and listing.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/emulated/storage/device_root.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A bare device root with an empty file system, enough for file operations.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivfile-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable array and
    // not a string literal.
    m_root = ::mkdtemp(pattern);
    fs::create_directories(m_root / "fs" / "Windows" / "Rings");
    emulated::SetDeviceRoot(m_root);
  }
  void TearDown() override {
    emulated::SetDeviceRoot(std::nullopt);
    fs::remove_all(m_root);
  }
  // The path is joined as given, with no search for another case, so callers spell names exactly
  // as they are on the host.
  fs::path Host(const char* relative) const { return m_root / "fs" / relative; }
  void Put(const char* relative, const std::string& bytes) const {
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }
  // A missing file gives an empty string just as an empty one does; where the difference matters,
  // check existence separately.
  std::string Get(const char* relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_root;
};

TEST_F(FileTest, DevicePathsMatchExistingComponentsIgnoringCase) {
  // Components that exist take their spelling from the disk, and the missing last one keeps the
  // spelling asked for: \windows\RINGS\new.wav becomes Windows/Rings/new.wav.
  EXPECT_EQ(emulated::HostPath(u"\\windows\\RINGS\\new.wav"), Host("Windows/Rings/new.wav"));
  EXPECT_EQ(emulated::HostPath(u"\\NewFolder\\File.txt"), Host("NewFolder/File.txt"));
  EXPECT_EQ(emulated::HostPath(u"Windows"), Host("Windows"));
  // The first ".." leads from Windows back to the top of the device and the second would leave it,
  // so the whole path is refused rather than cut off at the top.
  EXPECT_EQ(emulated::HostPath(u"\\Windows\\..\\..\\etc"), std::nullopt);
}

// Given hostile device paths, each should land inside fs/ ("/" separates as
// "\\" does) or be refused; none may name a host file outside the device.
TEST_F(FileTest, DevicePathsNeverLeaveTheDevice) {
  fs::create_directories(m_root / "outside");
  // This link lies inside the device but leads out of it; the two cases that pass through it must
  // be refused, even "\windows\link/../x", whose text alone would end up inside Windows.
  fs::create_directory_symlink(m_root / "outside", Host("Windows/Link"));
  struct Case {
    std::u16string path;
    std::optional<fs::path> host;
  };
  // Repeated separators count as one, so a server path is just the folders server and share, and
  // "C:" is an ordinary folder name. The last path is built with an explicit length because the
  // constructor would otherwise stop at the embedded NUL, leaving only "\a" and losing the ".."
  // parts under test.
  const Case cases[] = {
      {u"\\/etc/shadow", Host("etc/shadow")},
      {u"/etc/shadow", Host("etc/shadow")},
      {u"\\Windows/Rings\\/tmp/x.wav", Host("Windows/Rings/tmp/x.wav")},
      {u"\\\\server\\share", Host("server/share")},
      {u"C:\\Windows", Host("C:/Windows")},
      {u"\\Windows/../../etc", std::nullopt},
      {u"/..", std::nullopt},
      {u"\\a\\..\\..\\b", std::nullopt},
      {u"\\Windows\\Link\\evil.exe", std::nullopt},
      {u"\\windows\\link/../x", std::nullopt},
      {std::u16string(u"\\a\0/../../etc", 14), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emulated::HostPath(c.path), c.host) << std::string(c.path.begin(), c.path.end());
  }
  // A full host path behind a backslash must be taken as folders below fs/. Whether that save
  // succeeds does not matter here, only that nothing appears in the outside folder.
  std::string outside = (m_root / "outside" / "written.txt").string();
  SaveTextFile(u"\\" + std::u16string(outside.begin(), outside.end()), u"x");
  EXPECT_FALSE(SaveTextFile(u"\\Windows\\Link\\written.txt", u"x"));
  EXPECT_TRUE(fs::is_empty(m_root / "outside"));
}

struct MovedFolderCase {
  const char* what;
  std::function<void(const fs::path& root)> move;
  // No value means that the path must be refused after the move.
  std::optional<fs::path> host;  // under fs/, for the same device path
};

// Given a folder this process has resolved and written in, changed on the
// host afterwards, we should resolve the path again as if for the first
// time: refused where the way now passes a link, the new folder where one
// of another case took its place.
TEST_F(FileTest, AFolderChangedAfterUseIsResolvedAgain) {
  // The first three moves keep a.txt reachable through the new link, so a save that followed the
  // link would change the old file and be noticed. The last one leaves a new, empty folder, where
  // the save must succeed under the new spelling.
  const MovedFolderCase cases[] = {
      {"the folder swapped for a link out",
       [](const fs::path& root) {
         fs::rename(root / "fs/Windows/Data", root / "outside/Data");
         fs::create_directory_symlink(root / "outside/Data", root / "fs/Windows/Data");
       },
       std::nullopt},
      {"a folder on the way swapped for a link out",
       [](const fs::path& root) {
         fs::rename(root / "fs/Windows", root / "outside/Windows");
         fs::create_directory_symlink(root / "outside/Windows", root / "fs/Windows");
       },
       std::nullopt},
      {"the folder swapped for a link inside",
       [](const fs::path& root) {
         fs::rename(root / "fs/Windows/Data", root / "fs/Data");
         fs::create_directory_symlink(root / "fs/Data", root / "fs/Windows/Data");
       },
       std::nullopt},
      {"the folder made again in another case",
       [](const fs::path& root) {
         fs::remove_all(root / "fs/Windows/Data");
         fs::create_directory(root / "fs/Windows/DATA");
       },
       fs::path("Windows/DATA/a.txt")},
  };
  for (const MovedFolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(m_root / "outside");
    fs::create_directories(Host("Windows/Data"));
    // Resolving and saving before the move matters: it gives the process the chance to remember
    // the folder, and only then can a stale answer show up.
    ASSERT_TRUE(SaveTextFile(u"\\Windows\\Data\\a.txt", u"before"));
    const std::string before = Get("Windows/Data/a.txt");
    ASSERT_EQ(emulated::HostPath(u"\\Windows\\Data\\a.txt"), Host("Windows/Data/a.txt"));
    c.move(m_root);
    std::optional<fs::path> expected;
    if (c.host) {
      expected = m_root / "fs" / *c.host;
    }
    EXPECT_EQ(emulated::HostPath(u"\\Windows\\Data\\a.txt"), expected);
    // The save has to agree with HostPath: it succeeds exactly where the path still resolves.
    EXPECT_EQ(SaveTextFile(u"\\Windows\\Data\\a.txt", u"after"), c.host.has_value());
    if (!c.host) {
      EXPECT_EQ(Get("Windows/Data/a.txt"), before);  // read through the link: untouched
    }
    // Windows, or Data within it, may be a link by now; remove_all deletes a link itself and not
    // its target. Clearing all three places lets the next case create real folders again.
    fs::remove_all(m_root / "outside");
    fs::remove_all(Host("Windows"));
    fs::remove_all(Host("Data"));
    fs::create_directories(Host("Windows/Rings"));
  }
}

// Given temporary files of saves cut short, the next save of the same file
// should remove those whose writer has ended and keep a running writer's;
// a folder listing shows none of them.
TEST_F(FileTest, SavesRemoveTheLeftoversOfInterruptedSaves) {
  // The child exits at once and is waited for, which yields the process id of a writer that has
  // surely ended.
  int ended = ::fork();
  if (ended == 0) {
    ::_exit(0);
  }
  ::waitpid(ended, nullptr, 0);
  const std::string dead = "a.txt.kivtmp" + std::to_string(ended) + "-3";
  // The parent of the test process plays the running writer, as its id belongs to a live process
  // other than this one.
  const std::string running = "a.txt.kivtmp" + std::to_string(::getppid()) + "-0";
  Put(dead.c_str(), "half");
  Put(running.c_str(), "in flight");
  // Its writer has ended too, but it belongs to b.txt, so a save of a.txt must leave it alone.
  const std::string other = "b.txt.kivtmp" + std::to_string(ended) + "-0";
  Put(other.c_str(), "another file's");
  EXPECT_EQ(FindFiles(u"\\*").size(), 1u);  // \Windows alone

  ASSERT_TRUE(SaveTextFile(u"\\a.txt", u"whole"));
  EXPECT_FALSE(fs::exists(Host(dead.c_str())));
  EXPECT_TRUE(fs::exists(Host(running.c_str())));
  EXPECT_TRUE(fs::exists(Host(other.c_str())));
  std::vector<FindData> listed = FindFiles(u"\\*");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, u"Windows");
  EXPECT_EQ(listed[1].name, u"a.txt");
  EXPECT_EQ(fs::status(Host("a.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// Failure shows in the return values, as false, no value or an empty list, and not as an
// exception.
TEST_F(FileTest, WithoutDeviceEveryOperationFails) {
  emulated::SetDeviceRoot(std::nullopt);
  ::unsetenv("KIV_DEVICE");
  EXPECT_FALSE(MappedFile::Open(u"\\a.txt"));
  EXPECT_FALSE(SaveTextFile(u"\\a.txt", u"x"));
  EXPECT_FALSE(CreateDirectory(u"\\Folder"));
  EXPECT_TRUE(FindFiles(u"\\*").empty());
}

// Given a zero-length file, mapping should fail as if it were missing.
TEST_F(FileTest, MappingNeedsAnExistingNonEmptyFile) {
  Put("empty.txt", "");
  Put("one.txt", "<a : b>");
  // A folder is refused in the same way as an empty or missing file, and CanOpen must give the
  // same answer as Open.
  for (const char16_t* refused : {u"\\empty.txt", u"\\missing.txt", u"\\Windows"}) {
    EXPECT_FALSE(MappedFile::Open(refused));
    EXPECT_FALSE(MappedFile::CanOpen(refused));
  }
  EXPECT_TRUE(MappedFile::CanOpen(u"\\ONE.TXT"));
  std::optional<MappedFile> file = MappedFile::Open(u"\\ONE.TXT");
  ASSERT_TRUE(file);
  EXPECT_EQ(std::string(file->View().begin(), file->View().end()), "<a : b>");
}

// Given a record written in place and emptied again, each write should
// leave exactly its own text, and an emptied file should read as missing.
TEST_F(FileTest, InPlaceWritesLeaveTheirOwnTextAndEmptyingReadsAsMissing) {
  EXPECT_TRUE(EmptyFile(u"\\record.txt"));  // nothing there: nothing to empty
  ASSERT_TRUE(WriteTextFileInPlace(u"\\record.txt", u"<A : long value>\n"));
  EXPECT_EQ(Get("record.txt"), "<A : long value>\r\n");
  // The new text has 9 bytes on disk and the old one 18, so without cutting the file the last 9
  // old bytes would stay behind it. The other spelling must reach the same file.
  ASSERT_TRUE(WriteTextFileInPlace(u"\\RECORD.TXT", u"<A : 1>\n"));
  EXPECT_EQ(Get("record.txt"), "<A : 1>\r\n");
  ASSERT_TRUE(EmptyFile(u"\\record.txt"));
  EXPECT_EQ(Get("record.txt"), "");
  EXPECT_FALSE(MappedFile::CanOpen(u"\\record.txt"));
  ASSERT_TRUE(WriteTextFileInPlace(u"\\record.txt", u"<A : 2>\n"));
  EXPECT_EQ(Get("record.txt"), "<A : 2>\r\n");
  // With only the owner's read bit left, both writing in place and emptying must fail before they
  // touch the old text.
  fs::permissions(Host("record.txt"), fs::perms::owner_read);
  EXPECT_FALSE(WriteTextFileInPlace(u"\\record.txt", u"<A : 3>\n"));
  EXPECT_FALSE(EmptyFile(u"\\record.txt"));
  EXPECT_EQ(Get("record.txt"), "<A : 2>\r\n");
  EXPECT_FALSE(WriteTextFileInPlace(u"\\Windows", u"<A : 4>\n"));
}

// The owner's bits decide, as on the device, even where the host would let
// this process open the file anyway (root).
TEST_F(FileTest, MappingFollowsTheOwnersReadBit) {
  struct Case {
    fs::perms perms;
    bool maps;
  };
  for (const Case& c : {Case{fs::perms::owner_read | fs::perms::owner_write, true},
                        Case{fs::perms::owner_read, true}, Case{fs::perms::owner_write, false},
                        Case{fs::perms::none, false}}) {
    Put("kept.txt", "<a : b>");
    fs::permissions(Host("kept.txt"), c.perms);
    SCOPED_TRACE(static_cast<int>(c.perms));
    EXPECT_EQ(MappedFile::CanOpen(u"\\kept.txt"), c.maps);
    std::optional<MappedFile> file = MappedFile::Open(u"\\kept.txt");
    ASSERT_EQ(file.has_value(), c.maps);
    if (file) {
      EXPECT_EQ(std::string(file->View().begin(), file->View().end()), "<a : b>");
    }
    // The next round's Put opens the same file for writing, which would fail for an ordinary user
    // after a round that took the write bit away.
    fs::permissions(Host("kept.txt"), fs::perms::owner_all);
  }
}

// Saving while the old file is still mapped should replace it whole and leave
// no temporary file behind.
TEST_F(FileTest, SaveReplacesWholeFileWithCrLf) {
  // The old content is far longer than the 21 bytes that replace it, so any remainder of it would
  // show in the comparison.
  Put("KivPhone.txt", std::string(10000, 'x'));
  std::optional<MappedFile> old = MappedFile::Open(u"\\KivPhone.txt");
  ASSERT_TRUE(old);
  ASSERT_TRUE(SaveTextFile(u"\\kivphone.txt", u"<Kivanta>\n<\\Kivanta>"));
  EXPECT_EQ(Get("KivPhone.txt"), "<Kivanta>\r\n<\\Kivanta>");
  // A count of two also shows that the lower-case spelling replaced KivPhone.txt and did not
  // create a second file beside it.
  EXPECT_EQ(FindFiles(u"\\*").size(), 2u);  // KivPhone.txt and Windows
  // A save does not create missing parent folders, and it does not replace a folder with a file.
  EXPECT_FALSE(SaveTextFile(u"\\NoFolder\\a.txt", u"x"));
  EXPECT_FALSE(SaveTextFile(u"\\Windows", u"x"));
}

// A save creates a temporary file and renames it over the old one, so it needs write permission on
// the folder, not just on the file. The permission is given back afterwards so that TearDown can
// delete the folder's content.
TEST_F(FileTest, SaveIntoUnwritableFolderFailsAndKeepsOldFile) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root ignores folder permissions";
  }
  Put("Windows/keep.txt", "old");
  ::chmod(Host("Windows").c_str(), 0555);
  EXPECT_FALSE(SaveTextFile(u"\\Windows\\keep.txt", u"new"));
  ::chmod(Host("Windows").c_str(), 0755);
  EXPECT_EQ(Get("Windows/keep.txt"), "old");
}

TEST_F(FileTest, AppendCreatesAndExtends) {
  ASSERT_TRUE(AppendTextFile(u"\\KivLog.txt", u"Log File\n"));
  // Append adds no line end of its own: the first text ends its line, the leading newline here
  // makes the blank line, and the last line stays open.
  ASSERT_TRUE(AppendTextFile(u"\\KivLog.txt", u"\n1-2 3:4:5  ****Apply Mode****"));
  EXPECT_EQ(Get("KivLog.txt"), "Log File\r\n\r\n1-2 3:4:5  ****Apply Mode****");
}

TEST_F(FileTest, FirstLineIsCutAtLineEndAndLimit) {
  Put("log.txt", "<LogMessages : 1>\r\n\r\nLog File");
  EXPECT_EQ(ReadFirstLine(u"\\log.txt", 259), u"<LogMessages : 1>");
  // The limit counts characters from the start of the line, so 5 leaves "<LogM".
  EXPECT_EQ(ReadFirstLine(u"\\log.txt", 5), u"<LogM");
  // The single byte E9 is not valid UTF-8 by itself; it must be read through the code page and
  // come out as U+00E9.
  Put("latin.txt", "caf\xE9\r\nrest");
  EXPECT_EQ(ReadFirstLine(u"\\latin.txt", 259), u"caf\u00E9");
  EXPECT_EQ(ReadFirstLine(u"\\nothing.txt", 259), std::nullopt);
}

TEST_F(FileTest, FolderCopyMoveAndDelete) {
  EXPECT_TRUE(CreateDirectory(u"\\KivModes"));
  EXPECT_FALSE(CreateDirectory(u"\\kivmodes"));  // exists already
  EXPECT_FALSE(CreateDirectory(u"\\A\\B"));      // parent missing
  Put("KivModes/KivMode1.txt", "one");
  Put("KivModes/KivMode2.txt", "two");
  // Copying replaces an existing target only with Overwrite::Yes. MoveFile has no such choice and
  // refuses an existing target, so KivMode1.txt is still there for the move to a free name that
  // follows.
  EXPECT_FALSE(CopyFile(u"\\KivModes\\KivMode1.txt", u"\\KivModes\\KivMode2.txt", Overwrite::No));
  EXPECT_TRUE(CopyFile(u"\\KivModes\\KivMode1.txt", u"\\KivModes\\KivMode2.txt", Overwrite::Yes));
  EXPECT_EQ(Get("KivModes/KivMode2.txt"), "one");
  EXPECT_FALSE(MoveFile(u"\\KivModes\\KivMode1.txt", u"\\KivModes\\KivMode2.txt"));
  EXPECT_TRUE(MoveFile(u"\\KivModes\\KivMode1.txt", u"\\KivModes\\KivMode3.txt"));
  EXPECT_TRUE(DeleteFile(u"\\KivModes\\KivMode3.txt"));
  EXPECT_FALSE(DeleteFile(u"\\KivModes\\KivMode3.txt"));
  // DeleteFile refuses folders, and the attributes read next confirm that the folder is still
  // there.
  EXPECT_FALSE(DeleteFile(u"\\KivModes"));
  EXPECT_EQ(GetFileAttributes(u"\\KivModes"), kFileAttributeDirectory);
  EXPECT_EQ(GetFileAttributes(u"\\KivModes\\KivMode2.txt"), kFileAttributeNormal);
  EXPECT_EQ(GetFileAttributes(u"\\KivModes\\KivMode1.txt"), std::nullopt);
}

TEST_F(FileTest, FindFilesMatchesMaskIgnoringCase) {
  Put("Windows/Alarm1.wav", "RIFF");
  Put("Windows/Rings/Mystic.WAV", "RIFF");
  Put("Windows/Rings/Beep.mid", "MThd");
  Put("Windows/notes.txt", "x");
  auto names = [](const std::vector<FindData>& found) {
    std::vector<std::u16string> out;
    for (const FindData& f : found) {
      out.push_back(f.name);
    }
    return out;
  };
  // Mystic.WAV would match this mask too, but it lies in Rings: a search covers one folder and
  // does not descend.
  EXPECT_EQ(names(FindFiles(u"\\windows\\*.wav")), std::vector<std::u16string>{u"Alarm1.wav"});
  EXPECT_EQ(names(FindFiles(u"\\Windows\\Rings\\*.*")),
            (std::vector<std::u16string>{u"Beep.mid", u"Mystic.WAV"}));
  // The "?" stands for the one letter y and the "*" for ".WAV".
  EXPECT_EQ(names(FindFiles(u"\\Windows\\Rings\\M?STIC*")),
            std::vector<std::u16string>{u"Mystic.WAV"});
  std::vector<FindData> all = FindFiles(u"\\Windows\\*");
  ASSERT_EQ(all.size(), 3u);
  // Results come in order of name by character code, files and folders mixed: Rings precedes
  // notes.txt because "R" (0x52) is below "n" (0x6E), which an order ignoring case would reverse.
  EXPECT_EQ(all[0].name, u"Alarm1.wav");
  EXPECT_EQ(all[0].size, 4u);
  EXPECT_EQ(all[1].name, u"Rings");
  EXPECT_EQ(all[1].attributes, kFileAttributeDirectory);
}

}  // namespace
}  // namespace platform
