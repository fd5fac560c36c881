#include "platform/emulated/storage/device_db.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/storage/device_db_test_util.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

constexpr std::string_view kReadMeta = "SELECT value FROM meta WHERE name = ?";

std::string MetaOf(const DbSession& db, std::string_view name) {
  Statement query = db.Prepare(kReadMeta);
  query.Bind(1, name);
  return query.Next() ? query.Text(0) : "(none)";
}

class DeviceDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteMeta("a", "1"));
    ASSERT_TRUE(WriteMeta("b", "2"));
  }

  kiv::test::TestDevice m_device;
};

// Given two statements of one text open at once, each should run on its own,
// and a statement taken again should start afresh: no earlier binding, no
// half-read row.
TEST_F(DeviceDbTest, StatementsOfOneTextRunApartAndStartAfresh) {
  std::optional<DbSession> db = OpenDeviceDb();
  ASSERT_TRUE(db);
  {
    Statement outer = db->Prepare("SELECT name FROM meta WHERE name IN ('a', 'b') ORDER BY name");
    ASSERT_TRUE(outer.Next());
    EXPECT_EQ(outer.Text(0), "a");
    Statement inner = db->Prepare("SELECT name FROM meta WHERE name IN ('a', 'b') ORDER BY name");
    ASSERT_TRUE(inner.Next());
    EXPECT_EQ(inner.Text(0), "a");
    ASSERT_TRUE(outer.Next());
    EXPECT_EQ(outer.Text(0), "b");
  }
  {
    Statement query = db->Prepare(kReadMeta);
    query.Bind(1, "a");
    ASSERT_TRUE(query.Next());  // left with its row unread to the end
  }
  Statement unbound = db->Prepare(kReadMeta);
  EXPECT_FALSE(unbound.Next());
  EXPECT_EQ(MetaOf(*db, "b"), "2");
}

// Given a statement left half-read, a write by another process should still
// be seen by the next read: a reused statement holds no old snapshot.
TEST_F(DeviceDbTest, AReusedStatementSeesAnotherProcessWrite) {
  {
    std::optional<DbSession> db = OpenDeviceDb();
    Statement query = db->Prepare("SELECT name FROM meta ORDER BY name");
    ASSERT_TRUE(query.Next());
  }
  OtherProcess other(m_device.root());
  ASSERT_TRUE(other.Exec("UPDATE meta SET value = '9' WHERE name = 'a'"));
  EXPECT_EQ(ReadMeta("a"), "9");
}

// Given a statement still out while the process moves to another device, it
// should never come back as a statement of the new device's connection.
TEST_F(DeviceDbTest, AStatementOutAcrossAReopenStaysWithItsDevice) {
  kiv::test::TestDevice second;  // now the current device
  ASSERT_TRUE(WriteMeta("a", "second"));
  SetDeviceRoot(m_device.root());
  std::optional<Statement> held;
  {
    std::optional<DbSession> db = OpenDeviceDb();
    held.emplace(db->Prepare(kReadMeta));
  }
  SetDeviceRoot(second.root());
  ASSERT_EQ(ReadMeta("a"), "second");
  held.reset();
  EXPECT_EQ(ReadMeta("a"), "second");
  SetDeviceRoot(m_device.root());
  EXPECT_EQ(ReadMeta("a"), "1");
}

int g_setupRuns = 0;
bool g_setupSucceeds = false;

// Given a store's setup, it should run until it succeeds once on a
// connection, and run again on every new connection, another device's too.
TEST_F(DeviceDbTest, AStoreSetupRunsOncePerConnectionUntilItSucceeds) {
  StoreSetup counted([](const DbSession&) {
    ++g_setupRuns;
    return g_setupSucceeds;
  });
  const auto ensure = [&] { return counted.Ensure(*OpenDeviceDb()); };
  g_setupRuns = 0;
  g_setupSucceeds = false;
  EXPECT_FALSE(ensure());
  g_setupSucceeds = true;
  EXPECT_TRUE(ensure());
  EXPECT_TRUE(ensure());
  EXPECT_EQ(g_setupRuns, 2);

  kiv::test::TestDevice second;  // now the current device
  EXPECT_TRUE(ensure());
  SetDeviceRoot(m_device.root());
  EXPECT_TRUE(ensure());
  EXPECT_EQ(g_setupRuns, 4);
}

// Given a setup script, its tables should be there on each device it met.
TEST_F(DeviceDbTest, AStoreSetupScriptMakesItsTablesOnEachDevice) {
  StoreSetup script("CREATE TABLE IF NOT EXISTS setup_probe(x INTEGER);");
  const auto probe = [] { return OpenDeviceDb()->Prepare("SELECT x FROM setup_probe").Run(); };
  ASSERT_TRUE(script.Ensure(*OpenDeviceDb()));
  EXPECT_TRUE(probe());
  kiv::test::TestDevice second;
  EXPECT_FALSE(probe());
  ASSERT_TRUE(script.Ensure(*OpenDeviceDb()));
  EXPECT_TRUE(probe());
}

// Given a registry write, another process should see the value and its
// journal row as soon as the write returns; under an enclosing transaction
// that is rolled back, neither.
TEST_F(DeviceDbTest, ARegistryWriteAndItsJournalRowLandTogether) {
  OtherProcess other(m_device.root());
  auto key = RegKey::Create(Hive::CurrentUser, u"\\Kiv");
  ASSERT_TRUE(key);
  int64_t since = LastJournalSeq();
  ASSERT_TRUE(key->SetDword(u"V", 7));
  EXPECT_EQ(other.Text("SELECT hex(data) FROM reg_value WHERE lname = 'v'"), "07000000");
  EXPECT_EQ(other.Text("SELECT line FROM journal WHERE seq > " + std::to_string(since)),
            "RegSetValue HKCU \\Kiv V REG_DWORD 0x00000007");

  since = LastJournalSeq();
  {
    std::optional<DbSession> db = OpenDeviceDb();
    Transaction outer(*db);
    ASSERT_TRUE(key->SetDword(u"V", 8));
  }
  EXPECT_EQ(key->QueryDword(u"V"), 7u);
  EXPECT_EQ(LastJournalSeq(), since);
}

// Given another process holding the write lock past the wait, a write should
// fail whole and leave the connection usable, with no transaction open.
TEST_F(DeviceDbTest, AWriteThatCannotLockFailsWholeAndLeavesNoTransaction) {
  auto key = RegKey::Create(Hive::CurrentUser, u"\\Kiv");
  ASSERT_TRUE(key);
  OtherProcess other(m_device.root());
  ASSERT_TRUE(other.Exec("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE"));
  {
    std::optional<DbSession> db = OpenDeviceDb();
    ASSERT_TRUE(db->Exec("PRAGMA busy_timeout = 0"));
  }
  int64_t since = LastJournalSeq();
  EXPECT_FALSE(key->SetDword(u"V", 5));
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  std::optional<DbSession> db = OpenDeviceDb();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_FALSE(key->QueryDword(u"V"));
  EXPECT_EQ(LastJournalSeq(), since);
  ASSERT_TRUE(db->Exec("PRAGMA busy_timeout = 5000"));
  EXPECT_TRUE(key->SetDword(u"V", 6));
  EXPECT_EQ(other.Text("SELECT hex(data) FROM reg_value WHERE lname = 'v'"), "06000000");
}

}  // namespace
}  // namespace platform::emulated
