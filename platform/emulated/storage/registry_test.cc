#include "platform/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_db_test_util.h"
#include "platform/emulated/storage/device_root.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RegistryTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// Given a key created once, we should open it by any spelling that differs
// only in letter case (ASCII and Latin-1) or in the leading backslash.
TEST_F(RegistryTest, OpensKeysIgnoringCaseAndLeadingBackslash) {
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, u"\\Software\\Caf\u00C9\\Sub")->SetDword(u"V", 7));
  for (const char16_t* spelling :
       {u"\\Software\\Caf\u00C9\\Sub", u"Software\\Caf\u00C9\\Sub", u"\\SOFTWARE\\caf\u00E9\\sub",
        u"software\\CAF\u00C9\\SUB", u"\\Software\\Caf\u00C9\\Sub\\"}) {
    SCOPED_TRACE(WideToMultiByte(spelling));
    std::optional<RegKey> key = RegKey::Open(Hive::CurrentUser, spelling);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryDword(u"v"), 7u);
  }
  EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, u"\\Software\\Caf\u00C9\\Sub"));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u"\\Software\\Cafe\\Sub"));
}

// Given a key created with a mixed-case name, we should keep that case when a
// later create spells it differently, and create no second key.
TEST_F(RegistryTest, KeepsTheCaseOfCreation) {
  RegKey::Create(Hive::CurrentUser, u"\\Kiv\\MixedCase");
  RegKey::Create(Hive::CurrentUser, u"\\KIV\\mixedcase\\Child");
  std::optional<RegKey> parent = RegKey::Open(Hive::CurrentUser, u"kiv");
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->SubKeyCount(), 1u);
  EXPECT_EQ(parent->EnumSubKey(0), u"MixedCase");
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, u"\\Kiv\\MixedCase")->EnumSubKey(0), u"Child");
}

// Given a create of a deep path, we should find each parent, and a plain open
// of a missing key should create nothing.
TEST_F(RegistryTest, CreateMakesParentsOpenDoesNot) {
  EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, u"\\A\\B"));
  EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, u"\\A"));
  ASSERT_TRUE(RegKey::Create(Hive::LocalMachine, u"\\A\\B\\C"));
  EXPECT_TRUE(RegKey::Open(Hive::LocalMachine, u"\\A"));
  EXPECT_TRUE(RegKey::Open(Hive::LocalMachine, u"\\A\\B"));
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, u"\\A")->SubKeyCount(), 1u);
}

// Given subkeys created in an order unlike their sorted order, we should
// enumerate them in creation order and count direct children only.
TEST_F(RegistryTest, EnumeratesSubkeysInCreationOrder) {
  for (const char16_t* name : {u"Zeta", u"alpha", u"Mid", u"Mid\\Deeper"}) {
    RegKey::Create(Hive::CurrentUser, std::u16string(u"\\Order\\") + name);
  }
  std::optional<RegKey> key = RegKey::Open(Hive::CurrentUser, u"\\Order");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->SubKeyCount(), 3u);
  EXPECT_EQ(key->EnumSubKey(0), u"Zeta");
  EXPECT_EQ(key->EnumSubKey(1), u"alpha");
  EXPECT_EQ(key->EnumSubKey(2), u"Mid");
  EXPECT_EQ(key->EnumSubKey(3), std::nullopt);
  // A name longer than the caller's buffer is not returned.
  EXPECT_EQ(key->EnumSubKey(0, 3), std::nullopt);
  EXPECT_EQ(key->EnumSubKey(0, 4), u"Zeta");
}

// Given values of each type, we should read them back with their stored
// bytes; a REG_SZ keeps its terminating zero in its size.
TEST_F(RegistryTest, StoresEachTypeWithItsBytes) {
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, u"\\Types");
  const uint8_t blob[] = {0x00, 0xAB, 0x10};
  ASSERT_TRUE(key->SetDword(u"D", 0x11223344));
  ASSERT_TRUE(key->SetString(u"S", u"ab"));
  ASSERT_TRUE(key->SetBinary(u"B", blob));
  ASSERT_TRUE(key->SetBinary(u"Empty", {}));

  EXPECT_EQ(key->Query(u"D")->data, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(key->Query(u"D")->type, RegType::Dword);
  EXPECT_EQ(key->Query(u"S")->data, (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0}));
  EXPECT_EQ(key->Query(u"S")->type, RegType::Sz);
  EXPECT_EQ(key->Query(u"B")->data, std::vector<uint8_t>(std::begin(blob), std::end(blob)));
  EXPECT_EQ(key->Query(u"Empty")->type, RegType::Binary);
  EXPECT_THAT(key->Query(u"Empty")->data, IsEmpty());
  EXPECT_EQ(key->QueryString(u"S"), u"ab");
  // The typed reads refuse a value of another type.
  EXPECT_EQ(key->QueryDword(u"S"), std::nullopt);
  EXPECT_EQ(key->QueryString(u"D"), std::nullopt);
}

// Given a value of n bytes, we should answer a buffer of n bytes and refuse a
// buffer of n - 1 (the device's "more data").
TEST_F(RegistryTest, QueryRespectsTheBufferSize) {
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, u"\\Sizes");
  key->SetString(u"Wave", u"\\Windows\\Alarm1.wav");
  const size_t bytes = (std::u16string_view(u"\\Windows\\Alarm1.wav").size() + 1) * 2;
  EXPECT_TRUE(key->Query(u"Wave", bytes));
  EXPECT_FALSE(key->Query(u"Wave", bytes - 1));
  EXPECT_EQ(key->QueryString(u"Wave", bytes), u"\\Windows\\Alarm1.wav");
  EXPECT_EQ(key->QueryString(u"Wave", bytes - 1), std::nullopt);
  key->SetDword(u"D", 1);
  EXPECT_TRUE(key->Query(u"D", 4));
  EXPECT_FALSE(key->Query(u"D", 3));
}

// Given the empty name, we should address the default value, apart from every
// named value; value names match ignoring case and keep their first case.
TEST_F(RegistryTest, DefaultValueAndValueNames) {
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, u"\\Names");
  EXPECT_EQ(key->QueryString(u""), std::nullopt);
  key->SetString(u"", u"Reminders");
  key->SetString(u"Other", u"x");
  key->SetDword(u"OTHER", 5);
  EXPECT_EQ(key->QueryString(u""), u"Reminders");
  EXPECT_EQ(key->QueryDword(u"other"), 5u);
  EXPECT_EQ(key->ValueCount(), 2u);
  EXPECT_EQ(key->EnumValue(0)->name, u"");
  EXPECT_EQ(key->EnumValue(1)->name, u"Other");
  EXPECT_EQ(key->EnumValue(2), std::nullopt);
  EXPECT_TRUE(key->DeleteValue(u"oThEr"));
  EXPECT_FALSE(key->DeleteValue(u"Other"));
  EXPECT_EQ(key->Query(u"Other"), std::nullopt);
}

// Given the one-shot helpers, we should write only into keys that exist:
// the setters open keys, they never create them.
TEST_F(RegistryTest, OneShotHelpersNeverCreateKeys) {
  EXPECT_FALSE(RegWriteDword(Hive::CurrentUser, u"\\Missing", u"V", 1));
  EXPECT_FALSE(RegWriteString(Hive::CurrentUser, u"\\Missing", u"V", u"x"));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u"\\Missing"));
  EXPECT_TRUE(RegWriteDword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume", 0x33333333));
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, u"ControlPanel\\Volume", u"volume"), 0x33333333u);
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, u"\\Missing", u"V"), std::nullopt);
}

struct RemovalCase {
  const char* what;
  std::function<void(const std::filesystem::path& root)> remove;
};

// Given a key this process has opened (its id looked up once), removed
// afterwards by each means there is, we should no longer open it, and a new
// key of the same path should hold only its own values, never the old key's.
TEST_F(RegistryTest, AKeyRemovedAfterItWasOpenedIsGone) {
  const RemovalCase cases[] = {
      {"taken out of its hive here",
       [](const std::filesystem::path&) {
         ASSERT_TRUE(kiv::test::TestDevice::RemoveRegistryKey(Hive::CurrentUser, u"\\Gone"));
       }},
      {"its parent deleted by another process",
       [](const std::filesystem::path& root) {
         ASSERT_TRUE(emulated::OtherProcess(root).Exec(
             "DELETE FROM reg_key WHERE lname = 'gone' AND parent = 1"));
       }},
      {"renamed by another process",
       [](const std::filesystem::path& root) {
         ASSERT_TRUE(emulated::OtherProcess(root).Exec(
             "UPDATE reg_key SET lname = 'moved', name = 'Moved' WHERE lname = 'gone'"));
       }},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, u"\\Gone\\Key")->SetDword(u"Old", 1));
    ASSERT_TRUE(RegKey::Open(Hive::CurrentUser, u"\\Gone\\Key"));
    ASSERT_TRUE(emulated::FlushDeviceWrites());
    c.remove(m_device.root());
    EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u"\\Gone\\Key"));
    EXPECT_FALSE(RegWriteDword(Hive::CurrentUser, u"\\Gone\\Key", u"Old", 2));
    std::optional<RegKey> fresh = RegKey::Create(Hive::CurrentUser, u"\\Gone\\Key");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ValueCount(), 0u);
    EXPECT_EQ(RegKey::Open(Hive::CurrentUser, u"\\Gone")->SubKeyCount(), 1u);
    kiv::test::TestDevice::RemoveRegistryKey(Hive::CurrentUser, u"\\Gone");
  }
}

// Given a key made inside a write that was rolled back, we should not open
// it afterwards: its id went with the write.
TEST_F(RegistryTest, AKeyMadeInAWriteRolledBackIsGone) {
  {
    std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
    ASSERT_TRUE(db);
    emulated::Transaction undone(*db);
    ASSERT_TRUE(undone.Active());
    ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, u"\\Undone\\Key"));
    ASSERT_TRUE(RegKey::Open(Hive::CurrentUser, u"\\Undone\\Key"));
  }
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u"\\Undone\\Key"));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u"\\Undone"));
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, u"\\Undone\\Key")->SetDword(u"V", 3));
  EXPECT_EQ(RegReadDword(Hive::CurrentUser, u"\\Undone\\Key", u"V"), 3u);
}

struct JournalCase {
  const char* what;
  std::function<void()> write;
  std::vector<std::string> lines;
};

// Given each kind of write, we should journal one line in the device's
// format: hive, the key path as the caller wrote it, name, type, data.
TEST_F(RegistryTest, JournalsEveryWrite) {
  const uint8_t bytes[] = {0x01, 0xAB};
  const JournalCase cases[] = {
      {"dword",
       [] { RegWriteDword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume", 0x99999999); },
       {"RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x99999999"}},
      {"small dword",
       [] {
         RegWriteDword(Hive::LocalMachine, u"\\Comm\\Security\\LASSD\\LAP\\lap_pw", u"Pin", 1);
       },
       {"RegSetValue HKLM \\Comm\\Security\\LASSD\\LAP\\lap_pw Pin REG_DWORD 0x00000001"}},
      {"string with a space in the name",
       [] { RegWriteString(Hive::CurrentUser, u"\\controlpanel\\volume", u"Ring Mode", u"a b"); },
       {"RegSetValue HKCU \\controlpanel\\volume Ring Mode REG_SZ a b"}},
      {"default value",
       [] { RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Volume")->SetString(u"", u"x"); },
       {"RegSetValue HKCU \\ControlPanel\\Volume \"\" REG_SZ x"}},
      {"binary without leading backslash",
       [&] { RegKey::Create(Hive::CurrentUser, u"ControlPanel\\Owner")->SetBinary(u"P", bytes); },
       {"RegSetValue HKCU ControlPanel\\Owner P REG_BINARY 01ab"}},
      {"new key",
       [] { RegKey::Create(Hive::LocalMachine, u"SOFTWARE\\New\\Key"); },
       {"RegCreateKey HKLM SOFTWARE\\New\\Key"}},
      {"existing key", [] { RegKey::Create(Hive::CurrentUser, u"\\ControlPanel\\Volume"); }, {}},
      {"delete",
       [] { RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Volume")->DeleteValue(u"Mute"); },
       {"RegDeleteValue HKCU \\ControlPanel\\Volume Mute"}},
      {"delete of a missing value",
       [] { RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Volume")->DeleteValue(u"Nope"); },
       {}},
      {"reads", [] { RegReadDword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume"); }, {}},
  };
  for (const JournalCase& c : cases) {
    int64_t before = m_device.LastJournalSeq();
    c.write();
    EXPECT_EQ(m_device.JournalLines(before), c.lines) << c.what;
  }
}

// Given a value the caller marks secret, we should store it as given and
// journal "***" in place of the text.
TEST_F(RegistryTest, JournalsSecretsAsStars) {
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, u"\\Secrets");
  int64_t before = m_device.LastJournalSeq();
  key->SetString(u"Password", u"1234", Secret::Yes);
  key->SetString(u"Shown", u"1234", Secret::No);
  EXPECT_THAT(m_device.JournalLines(before),
              ElementsAre("RegSetValue HKCU \\Secrets Password REG_SZ ***",
                          "RegSetValue HKCU \\Secrets Shown REG_SZ 1234"));
  EXPECT_EQ(key->QueryString(u"Password"), u"1234");
}

// Given no device, we should fail every call instead of touching anything.
TEST(RegistryWithoutDeviceTest, FailsQuietly) {
  emulated::SetDeviceRoot(std::filesystem::path("/nonexistent/kivanta-device"));
  EXPECT_FALSE(RegKey::Create(Hive::CurrentUser, u"\\X"));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, u""));
  EXPECT_FALSE(RegWriteDword(Hive::CurrentUser, u"\\X", u"V", 1));
  emulated::SetDeviceRoot(std::nullopt);
}

}  // namespace
}  // namespace platform
