/*
 * The second test runs this same test binary again under strace, filtered to the first test, and
 * reads the system calls of one save from the log. The environment variable carries the device
 * folder to the child and also tells the two runs apart: without it the first test skips, and with
 * it the second returns at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/emulated/storage/device_root.h"
#include "platform/file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTracedRoot = "KIV_SYNC_TEST_ROOT";

// The save the traced run makes.
TEST(FileSyncTest, TracedSave) {
  const char* root = std::getenv(kTracedRoot);
  if (root == nullptr) {
    GTEST_SKIP() << "run by ASaveSyncsItsFolderAfterTheRename";
  }
  emulated::SetDeviceRoot(fs::path(root));
  ASSERT_TRUE(SaveTextFile(u"\\Data\\KivPhone.txt", u"saved"));
  emulated::SetDeviceRoot(std::nullopt);
}

// Given a save traced by strace, the folder of the file should be opened and
// synced after the temporary file was renamed over the old one.
TEST(FileSyncTest, ASaveSyncsItsFolderAfterTheRename) {
  if (std::getenv(kTracedRoot) != nullptr) {
    return;
  }
  // The shell's exit status is nonzero when strace is not installed, and the test then skips.
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is missing (scripts/install-deps.sh installs it)";
  }
  char pattern[] = "/tmp/kivsync-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  fs::create_directories(root / "fs" / "Data");
  std::ofstream(root / "fs" / "Data" / "KivPhone.txt") << "old";
  const fs::path log = root / "trace";
  // The link leads to the binary now running, so the child is the same build whatever the working
  // folder is.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command =
      std::string(kTracedRoot) + "='" + root.string() +
      "' strace -qq -f -e trace=openat,rename,renameat,renameat2,fsync -o '" + log.string() +
      "' '" + self + "' --gtest_filter=FileSyncTest.TracedSave >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !fs::exists(log)) {
    fs::remove_all(root);
    GTEST_SKIP() << "strace cannot trace here";
  }
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string trace = text.str();
  // The log lies inside this folder, so it has to be read into memory before the removal.
  fs::remove_all(root);

  const size_t renamed = trace.find(".kivtmp");
  ASSERT_NE(renamed, std::string::npos) << trace;
  const size_t renameLine = trace.rfind('\n', renamed);
  ASSERT_NE(trace.find("rename", renameLine), std::string::npos);
  // This is the end of the openat line as strace prints it, up to the result, so the descriptor
  // number starts right behind the match.
  const std::string folder = "/fs/Data\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ";
  const size_t opened = trace.find(folder, renamed);
  ASSERT_NE(opened, std::string::npos) << trace.substr(renameLine);
  const size_t fdAt = opened + folder.size();
  // A line ending in "= 7" gives "7", and the search is then for "fsync(7)" behind it. A failed
  // open leaves "-1" and an error text here, which matches no fsync.
  const std::string fd = trace.substr(fdAt, trace.find('\n', fdAt) - fdAt);
  EXPECT_NE(trace.find("fsync(" + fd + ")", fdAt), std::string::npos) << trace.substr(renameLine);
}

}  // namespace
}  // namespace platform
