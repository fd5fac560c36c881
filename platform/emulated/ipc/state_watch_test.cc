#include "platform/emulated/ipc/state_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform::emulated {
namespace {

namespace fs = std::filesystem;

class ThreadStateWatchTest : public ::testing::Test {
 protected:
  ThreadStateWatchTest() {
    std::string pattern = (fs::temp_directory_path() / "kivwatch.XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    m_run = m_root / "run";
    fs::create_directory(m_run);
  }
  ~ThreadStateWatchTest() override { fs::remove_all(m_root); }

  void Touch(const std::string& name) const { std::ofstream(m_run / name) << "1 B\n"; }

  fs::path m_root;
  // Set after m_root: as a member initializer it ran first and named a "run"
  // folder in the working directory that parallel tests removed under each other.
  fs::path m_run;
};

TEST_F(ThreadStateWatchTest, KeepsOneWatchThatForgetsWhatCameBefore) {
  StateWatch* first = ThreadStateWatch(m_run);
  ASSERT_NE(first, nullptr);
  Touch("1.state");
  StateWatch* again = ThreadStateWatch(m_run);
  ASSERT_EQ(again, first);
  EXPECT_FALSE(again->TakeChanges());
  Touch("2.state");
  EXPECT_TRUE(again->TakeChanges());
}

// A device made anew in the same folder: the kept watch saw its folder go and
// must not be handed out blind.
TEST_F(ThreadStateWatchTest, WatchesTheNewFolderWhenTheOldOneWentAway) {
  ASSERT_NE(ThreadStateWatch(m_run), nullptr);
  fs::remove_all(m_run);
  fs::create_directory(m_run);
  // The path is the same as before, so only the IN_IGNORED of the removed folder tells that the
  // old watch is dead.
  StateWatch* watch = ThreadStateWatch(m_run);
  ASSERT_NE(watch, nullptr);
  Touch("1.state");
  EXPECT_TRUE(watch->TakeChanges());
}

TEST_F(ThreadStateWatchTest, WatchesAFolderOnceItExists) {
  fs::remove_all(m_run);
  // A failed attempt is kept too, but it is not Active, so the next call tries again.
  EXPECT_EQ(ThreadStateWatch(m_run), nullptr);
  fs::create_directory(m_run);
  StateWatch* watch = ThreadStateWatch(m_run);
  ASSERT_NE(watch, nullptr);
  Touch("1.state");
  EXPECT_TRUE(watch->TakeChanges());
}

}  // namespace
}  // namespace platform::emulated
