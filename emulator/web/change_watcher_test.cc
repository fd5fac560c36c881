#include "emulator/web/change_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace emulator::web {
namespace {

namespace fs = std::filesystem;

class ChangeWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("kivwatch-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "sub");
    std::ofstream(m_folder / "read.txt") << "kept";
  }
  void TearDown() override { fs::remove_all(m_folder); }

  ChangeWatcher::Changed Recorder() {
    return [this](const std::set<fs::path>& paths) {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(paths);
      m_called.notify_all();
    };
  }
  // The first call the watcher made, waited for.
  std::set<fs::path> FirstCall() {
    std::unique_lock lock(m_mutex);
    m_called.wait(lock, [&] { return !m_calls.empty(); });
    return m_calls.front();
  }

  fs::path m_folder;
  std::mutex m_mutex;
  std::condition_variable m_called;
  std::vector<std::set<fs::path>> m_calls;
};

// Given a file opened for writing and closed unwritten (as a reader's
// mapping and SQLite's open are), then a file written, the first call should
// name the written file only.
TEST_F(ChangeWatcherTest, TellsWritesNotOpensForWriting) {
  ChangeWatcher watcher({}, {m_folder}, Recorder());
  ASSERT_TRUE(watcher.ok());
  int fd = ::open((m_folder / "read.txt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(m_folder / "sub" / "written.txt") << "new";
  EXPECT_EQ(FirstCall(), std::set<fs::path>{m_folder / "sub" / "written.txt"});
}

// Given a folder made after the watch began, a file written in it should be
// told by its path.
TEST_F(ChangeWatcherTest, WatchesFoldersMadeLater) {
  ChangeWatcher watcher({}, {m_folder}, Recorder());
  fs::create_directory(m_folder / "later");
  {
    std::unique_lock lock(m_mutex);
    m_called.wait(lock, [&] { return !m_calls.empty(); });
    m_calls.clear();
  }
  std::ofstream(m_folder / "later" / "file.txt") << "x";
  std::set<fs::path> changed = FirstCall();
  EXPECT_TRUE(changed.contains(m_folder / "later" / "file.txt"));
}

}  // namespace
}  // namespace emulator::web
