#include "platform/journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class JournalTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// Given a fresh device, we should start with an empty journal: building the
// device is not something the device did.
TEST_F(JournalTest, StartsEmpty) {
  EXPECT_EQ(m_device.LastJournalSeq(), 0);
  EXPECT_THAT(emulated::ReadJournal(), IsEmpty());
}

// Given journaled calls, we should read them back in order with their
// sequence, device time, host pid, program name and service.
TEST_F(JournalTest, RecordsWhoAndWhen) {
  const SystemTime frozen{2024, 3, 5, 15, 9, 30, 0, 0};
  ASSERT_TRUE(m_device.FreezeClock(frozen));
  Journal("radio", "RIL_SetEquipmentState 2");
  Journal("window", u"SendMessage \"KivWnd\" 0x62E 0 3");
  std::vector<emulated::JournalEntry> entries = emulated::ReadJournal();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].seq, 1);  // the calls that built the device are forgotten
  EXPECT_EQ(entries[0].seq + 1, entries[1].seq);
  EXPECT_EQ(entries[0].time, SystemTimeToFileTime(frozen));
  EXPECT_EQ(entries[0].pid, ::getpid());
  EXPECT_EQ(entries[0].process, "KivTools.exe");
  EXPECT_EQ(entries[0].service, "radio");
  EXPECT_EQ(entries[0].line, "RIL_SetEquipmentState 2");
  EXPECT_EQ(entries[1].line, "SendMessage \"KivWnd\" 0x62E 0 3");
  EXPECT_EQ(m_device.LastJournalSeq(), entries[1].seq);
}

// Given a sequence number, we should read only the entries after it.
TEST_F(JournalTest, ReadsSinceASequence) {
  Journal("test", "one");
  int64_t mark = m_device.LastJournalSeq();
  Journal("test", "two");
  Journal("test", "three");
  EXPECT_THAT(m_device.JournalLines(mark), ElementsAre("two", "three"));
  EXPECT_THAT(m_device.JournalLines(), ElementsAre("one", "two", "three"));
}

// Given the process identity changes, the entries should name the program
// from the module path's file name.
TEST_F(JournalTest, NamesTheProgramFromItsModulePath) {
  emulated::SetProcessIdentity(u"\\Program Files\\Kivanta\\KivWakeUp.exe", u"AppRunAtTime");
  Journal("test", "x");
  emulated::SetProcessIdentity(u"\\Program Files\\Kivanta\\KivTools.exe", u"");
  EXPECT_EQ(emulated::ReadJournal().back().process, "KivWakeUp.exe");
}

// Given threads that journal at the same time over the shared connection,
// we should keep every entry, each with its own sequence number.
TEST_F(JournalTest, KeepsEntriesFromConcurrentThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        Journal("test", "thread " + std::to_string(t) + " entry " + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<emulated::JournalEntry> entries = emulated::ReadJournal();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kEach));
  std::set<std::string> lines;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].seq, static_cast<int64_t>(i + 1));
    lines.insert(entries[i].line);
  }
  EXPECT_EQ(lines.size(), entries.size());
}

// Given a secret, we should show stars; anything else as it is.
TEST(JournalValueTest, HidesSecrets) {
  EXPECT_EQ(JournalValue(u"1234", Secret::Yes), u"***");
  EXPECT_EQ(JournalValue(u"1234", Secret::No), u"1234");
  EXPECT_EQ(JournalValue(u"", Secret::Yes), u"***");
}

// Given no device, journaling should do nothing (and not fail).
TEST(JournalWithoutDeviceTest, DoesNothing) {
  emulated::SetDeviceRoot(std::nullopt);
  Journal("test", "nowhere");
  EXPECT_THAT(emulated::ReadJournal(), IsEmpty());
  EXPECT_EQ(emulated::LastJournalSeq(), 0);
}

}  // namespace
}  // namespace platform
