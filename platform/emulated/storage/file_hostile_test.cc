#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/emulated/storage/device_root.h"
#include "platform/file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A device root beside an outside folder whose files no program may reach.
class HostileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivhostile-XXXXXX";
    m_root = ::mkdtemp(pattern);
    fs::create_directories(m_root / "fs" / "Data");
    fs::create_directories(m_root / "outside");
    emulated::SetDeviceRoot(m_root);
  }
  void TearDown() override {
    emulated::SetDeviceRoot(std::nullopt);
    fs::remove_all(m_root);
  }
  fs::path Host(const std::string& name) const { return m_root / "fs" / "Data" / name; }
  fs::path Outside(const std::string& name) const { return m_root / "outside" / name; }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void BindSocket(const fs::path& path) {
    m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }

  fs::path m_root;
  int m_socket = -1;
};

std::u16string DevicePath(const std::string& name) {
  return u"\\Data\\" + std::u16string(name.begin(), name.end());
}

// Given what is neither a regular file nor a link inside the device in the
// place of a data file, every data operation should fail at once (none may
// wait on a FIFO) and nothing outside the device should be read or written.
TEST_F(HostileFileTest, DataOperationsRefuseWhatIsNoRegularFileOfTheDevice) {
  Put(Outside("secret.txt"), "outside");
  Put(Outside("KivTools"), "a built program");
  Put(Host("fifo-target.txt"), "");
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"fifo.txt", [&] { ::mkfifo(Host("fifo.txt").c_str(), 0600); }},
      {"fifo-ro.txt", [&] { ::mkfifo(Host("fifo-ro.txt").c_str(), 0400); }},
      {"socket.txt", [&] { BindSocket(Host("socket.txt")); }},
      {"link-out.txt", [&] { fs::create_symlink(Outside("secret.txt"), Host("link-out.txt")); }},
      {"dangling-out.txt",
       [&] { fs::create_symlink(Outside("none.txt"), Host("dangling-out.txt")); }},
      {"KivTools.exe", [&] { fs::create_symlink(Outside("KivTools"), Host("KivTools.exe")); }},
      {"link-fifo.txt",
       [&] {
         fs::remove(Host("fifo-target.txt"));
         ::mkfifo(Host("fifo-target.txt").c_str(), 0600);
         fs::create_symlink(Host("fifo-target.txt"), Host("link-fifo.txt"));
       }},
      {"link-up.txt", [&] { fs::create_symlink("../../outside/secret.txt", Host("link-up.txt")); }},
  };
  const uint8_t bytes[] = {'x'};
  Put(Host("plain.txt"), "plain");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    std::u16string path = DevicePath(c.name);
    EXPECT_FALSE(MappedFile::Open(path));
    EXPECT_FALSE(MappedFile::CanOpen(path));
    EXPECT_FALSE(ReadFirstLine(path, 259));
    EXPECT_FALSE(ReadFileBytes(path));
    EXPECT_FALSE(CopyFile(path, DevicePath("copy.txt"), Overwrite::Yes));
    EXPECT_FALSE(AppendTextFile(path, u"appended"));
    EXPECT_FALSE(SaveTextFile(path, u"saved"));
    EXPECT_FALSE(WriteTextFileInPlace(path, u"in place"));
    EXPECT_FALSE(EmptyFile(path));
    EXPECT_FALSE(WriteFileBytes(path, bytes));
    EXPECT_FALSE(CopyFile(DevicePath("plain.txt"), path, Overwrite::Yes));
  }
  if (m_socket >= 0) {
    ::close(m_socket);
  }
  EXPECT_EQ(Get(Outside("secret.txt")), "outside");
  EXPECT_EQ(Get(Outside("KivTools")), "a built program");
  EXPECT_FALSE(fs::exists(Outside("none.txt")));
  EXPECT_FALSE(fs::exists(Host("copy.txt")));
  // A program link stays what starts a program.
  EXPECT_TRUE(fs::is_symlink(Host("KivTools.exe")));
  EXPECT_TRUE(GetFileAttributes(DevicePath("KivTools.exe")));
}

// Given a link that leads to another file of the device, reads and writes
// should reach that file, as they would on a device that has such links.
TEST_F(HostileFileTest, ALinkInsideTheDeviceStandsForItsFile) {
  Put(Host("real.txt"), "first\r\nsecond");
  fs::create_symlink(Host("real.txt"), Host("alias.txt"));
  EXPECT_EQ(ReadFirstLine(DevicePath("alias.txt"), 259), u"first");
  ASSERT_TRUE(AppendTextFile(DevicePath("alias.txt"), u"\nthird"));
  EXPECT_EQ(Get(Host("real.txt")), "first\r\nsecond\r\nthird");
  ASSERT_TRUE(SaveTextFile(DevicePath("alias.txt"), u"whole"));
  EXPECT_EQ(Get(Host("real.txt")), "whole");
  EXPECT_TRUE(fs::is_symlink(Host("alias.txt")));
}

}  // namespace
}  // namespace platform
