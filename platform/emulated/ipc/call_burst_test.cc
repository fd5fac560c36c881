// The burst of a process's device calls, committed whenever the process does
// something another could observe or wait on: files, events, message waits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_db_test_util.h"
#include "platform/event.h"
#include "platform/file.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

// A process whose device calls gather in bursts, seen from another process.
class CallBurstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteMeta("a", "1"));
    ASSERT_TRUE(WriteMeta("b", "2"));
    // Long enough that no burst ends by itself while a test looks.
    EnableCallBursts(std::chrono::hours(1));
  }
  void TearDown() override { EndCallBursts(); }

  std::string OtherSees(std::string_view name) const {
    return m_other.Text("SELECT value FROM meta WHERE name = '" + std::string(name) + "'");
  }

  kiv::test::TestDevice m_device;
  OtherProcess m_other{m_device.root()};
};

// Given calls in a burst, another process should see none of them until this
// one does something that the other could observe or wait on, then all.
TEST_F(CallBurstTest, CallsShowTogetherBeforeTheProcessIsSeenToAct) {
  const std::u16string file = u"\\burst.txt";
  struct Case {
    const char* act;
    std::function<void()> run;
  } cases[] = {
      {"commits", [] { CommitBurst(); }},
      {"saves a file", [&] { ASSERT_TRUE(SaveTextFile(file, u"x")); }},
      {"deletes a file", [&] { ASSERT_TRUE(DeleteFile(file)); }},
      {"sets an event",
       [] { NamedEvent::Create(u"E", EventReset::Auto, EventInitial::NonSignalled)->Set(); }},
      {"takes a file's change lock", [&] { FileChangeLock lock(file); }},
      {"waits for messages",
       [] {
         NoteThreadWaiting(true);
         NoteThreadWaiting(false);
       }},
      {"ends its burst",
       [] {
         EndCallBursts();
         EnableCallBursts(std::chrono::hours(1));
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.act);
    const std::string value = "round " + std::to_string(++round);
    ASSERT_TRUE(WriteMeta("a", value));
    ASSERT_TRUE(WriteMeta("b", value));
    EXPECT_NE(OtherSees("a"), value);
    c.run();
    EXPECT_EQ(OtherSees("a"), value);
    EXPECT_EQ(OtherSees("b"), value);
  }
}

// Given writes and then no commit point (a radio thread writing while its
// process waits), the burst should still end: another process sees them.
TEST_F(CallBurstTest, ABurstThatNothingCommitsEndsByItself) {
  EnableCallBursts(std::chrono::milliseconds(4));
  std::thread([] { ASSERT_TRUE(WriteMeta("a", "alone")); }).join();
  EXPECT_TRUE(kiv::test::Eventually([&] { return OtherSees("a") == "alone"; }));
}

// Given a call that fails in a burst, its own writes should be undone and the
// burst's earlier calls kept; a commit asked for while a call is under way
// should wait for the call's end.
TEST_F(CallBurstTest, ACallIsWholeOrUndoneWithinItsBurst) {
  ASSERT_TRUE(WriteMeta("a", "kept"));
  {
    std::optional<DbSession> db = OpenDeviceDb();
    Transaction failing(*db);
    ASSERT_TRUE(failing.Active());
    ASSERT_TRUE(WriteMeta("b", "undone"));
  }
  {
    std::optional<DbSession> db = OpenDeviceDb();
    Transaction call(*db);
    ASSERT_TRUE(WriteMeta("b", "whole"));
    CommitBurst();
    EXPECT_EQ(OtherSees("a"), "1");
    EXPECT_EQ(OtherSees("b"), "2");
    ASSERT_TRUE(call.Commit());
  }
  CommitBurst();
  EXPECT_EQ(OtherSees("a"), "kept");
  EXPECT_EQ(OtherSees("b"), "whole");
}

}  // namespace
}  // namespace platform::emulated
