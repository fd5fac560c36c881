// The copy a preview runs on holds the device's present, and its journal and
// process table go on from where the device's stand.
#include "emulator/explain/device_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/journal.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace em = platform::emulated;
namespace fs = std::filesystem;

std::vector<std::string> SchemaNames() {
  std::vector<std::string> names;
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  em::Statement query = db->Prepare("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1");
  while (query.Next()) {
    names.push_back(query.Text(0));
  }
  return names;
}

std::vector<int64_t> Pids(const std::vector<em::ProcessRow>& rows) {
  std::vector<int64_t> pids;
  for (const em::ProcessRow& row : rows) {
    pids.push_back(row.pid);
  }
  return pids;
}

class DeviceSnapshotTest : public ::testing::Test {
 protected:
  // Makes the copy this process's device, as the preview does.
  void UseCopy() {
    fs::create_directories(m_copy / "fs");
    SnapshotDeviceDb(m_copy / "device.db");
    em::CloseDeviceDb();
    em::SetDeviceRoot(m_copy);
  }
  void TearDown() override {
    em::CloseDeviceDb();
    em::SetDeviceRoot(m_device.root());
  }

  kiv::test::TestDevice m_device;
  fs::path m_copy = m_device.root().parent_path() / "copy";
};

TEST_F(DeviceSnapshotTest, TheCopyKeepsThePresentAndItsNumbersRunOn) {
  std::optional<int64_t> running = em::RecordSimulatedProcess(u"\\Windows\\a.exe", u"");
  std::optional<int64_t> ended = em::RecordSimulatedProcess(u"\\Windows\\b.exe", u"");
  ASSERT_TRUE(running && ended);
  ASSERT_TRUE(em::EndProcess(*ended));
  ASSERT_TRUE(em::WriteMeta("state.test", "kept"));
  platform::Journal("kernel", "one");
  platform::Journal("kernel", "two");
  const int64_t lastSeq = m_device.LastJournalSeq();
  const std::vector<std::string> schema = SchemaNames();
  const std::vector<int64_t> runningPids = Pids(em::RunningProcesses());
  ASSERT_EQ(std::count(runningPids.begin(), runningPids.end(), *running), 1);
  ASSERT_EQ(std::count(runningPids.begin(), runningPids.end(), *ended), 0);

  UseCopy();

  EXPECT_EQ(SchemaNames(), schema);
  EXPECT_EQ(em::ReadMeta("state.test"), "kept");
  std::vector<em::JournalEntry> journal = em::ReadJournal(0);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].seq, lastSeq);
  EXPECT_EQ(journal[0].line, "two");
  platform::Journal("kernel", "three");
  EXPECT_EQ(em::LastJournalSeq(), lastSeq + 1);
  EXPECT_EQ(Pids(em::RunningProcesses()), runningPids);
  std::optional<int64_t> next = em::RecordSimulatedProcess(u"\\Windows\\c.exe", u"");
  ASSERT_TRUE(next);
  EXPECT_GT(*next, *ended);
}

// Given a device with something the copy cannot make, the snapshot should
// fail and leave the device's connection as it was: no transaction left
// open (another process sees the next write), the copy detached.
TEST_F(DeviceSnapshotTest, AFailedCopyLeavesTheDeviceAsItWas) {
  ASSERT_TRUE(em::OpenDeviceDb()->Exec("CREATE VIEW odd AS SELECT 1"));
  fs::create_directories(m_copy);
  EXPECT_THROW(SnapshotDeviceDb(m_copy / "first.db"), std::runtime_error);

  platform::Journal("kernel", "written after");
  EXPECT_NE(m_device.Kivdevice({"journal"}).out.find(" written after"), std::string::npos);
  ASSERT_TRUE(em::OpenDeviceDb()->Exec("DROP VIEW odd"));
  EXPECT_NO_THROW(SnapshotDeviceDb(m_copy / "second.db"));
  EXPECT_THROW(SnapshotDeviceDb(m_copy / "second.db"), std::runtime_error);  // never over a file
}

}  // namespace
}  // namespace emulator
