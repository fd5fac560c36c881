#include "emulator/setup/device_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "common/text.h"
#include "platform/bluetooth.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/registry.h"
#include "platform/toolhelp.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::RegKey;
using platform::RegType;

class StandardDeviceTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> FileBytes(std::u16string_view devicePath) const {
    std::ifstream in(m_device.HostPath(devicePath), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  kiv::test::TestDevice m_device;
};

struct ExpectedValue {
  Hive hive;
  const char16_t* key;
  const char16_t* name;
  RegType type;
};

// Given the standard device, every control-panel value that the programs
// open but never create should be there with its type.
TEST_F(StandardDeviceTest, HasTheControlPanelValues) {
  const ExpectedValue expected[] = {
      {Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Ringer", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Mute", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\SoundCategories\\Ring", u"InitVol", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\SoundCategories\\Ring", u"Directory", RegType::Sz},
      {Hive::CurrentUser, u"\\ControlPanel\\Phone", u"Vol", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\Phone", u"Ringer", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\Sounds\\RingTone0", u"Script", RegType::Sz},
      {Hive::CurrentUser, u"\\ControlPanel\\Sounds\\RingTone0", u"Sound", RegType::Sz},
      {Hive::CurrentUser, u"\\ControlPanel\\Sounds\\RingTone0", u"SavedSound", RegType::Sz},
      {Hive::CurrentUser, u"\\ControlPanel\\AutoPickUp", u"Ring", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\AutoPickUp", u"AutoPickUp", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\BackLight", u"BacklightOnTap", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\BackLight", u"BatteryTimeout", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\BackLight", u"BrightNess", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\BackLight", u"ACTimeout", RegType::Dword},
      {Hive::CurrentUser, u"\\ControlPanel\\BackLight", u"ACBrightNess", RegType::Dword},
      {Hive::CurrentUser, u"ControlPanel\\Owner", u"PowrPass", RegType::Binary},
      {Hive::LocalMachine, u"\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
       u"BattSuspendTimeout", RegType::Dword},
      {Hive::LocalMachine, u"\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
       u"ACSuspendTimeout", RegType::Dword},
      {Hive::LocalMachine, u"\\Comm\\Security\\LASSD\\LAP\\lap_pw", u"PasswordComplexity",
       RegType::Dword},
      {Hive::LocalMachine, u"\\Comm\\Security\\LASSD\\LAP\\lap_pw", u"Pin", RegType::Dword},
  };
  for (const ExpectedValue& e : expected) {
    SCOPED_TRACE(platform::WideToMultiByte(std::u16string(e.key) + u" " + e.name));
    std::optional<RegKey> key = RegKey::Open(e.hive, e.key);
    ASSERT_TRUE(key);
    std::optional<platform::RegValue> value = key->Query(e.name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, e.type);
  }
}

// Given the notification events, each should carry a display name, Options,
// Duration and a Wave that names an existing file (or none); the Phone event
// and an event with a name of five characters or fewer should be among them.
TEST_F(StandardDeviceTest, HasANotificationTree) {
  std::optional<RegKey> tree = RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Notifications");
  ASSERT_TRUE(tree);
  EXPECT_GE(tree->SubKeyCount(), 8u);
  std::set<std::u16string> displayNames;
  bool hasPhone = false;
  bool hasShortName = false;
  for (uint32_t i = 0; i < tree->SubKeyCount(); ++i) {
    std::u16string name = tree->EnumSubKey(i).value_or(u"");
    SCOPED_TRACE(platform::WideToMultiByte(name));
    std::optional<RegKey> event =
        RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Notifications\\" + name);
    ASSERT_TRUE(event);
    std::u16string display = event->QueryString(u"", 196).value_or(u"");
    EXPECT_FALSE(display.empty());
    EXPECT_TRUE(displayNames.insert(display).second) << "display names are unique";
    EXPECT_TRUE(event->QueryDword(u"Options"));
    EXPECT_TRUE(event->QueryDword(u"Duration"));
    std::optional<std::u16string> wave = event->QueryString(u"Wave", 150);
    ASSERT_TRUE(wave);
    if (!wave->empty()) {
      EXPECT_TRUE(fs::is_regular_file(m_device.HostPath(*wave)));
    }
    hasPhone = hasPhone || name == u"Phone";
    hasShortName = hasShortName || (name != u"Phone" && display.size() <= 5);
  }
  EXPECT_TRUE(hasPhone);
  EXPECT_TRUE(hasShortName);
}

// Given the sound folders, the WAV files should be valid PCM files and the
// ring folder should hold every kind of ring tone the programs list.
TEST_F(StandardDeviceTest, HasSoundFiles) {
  std::set<std::string> ringKinds;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(m_device.HostPath(u"\\Windows\\Rings"))) {
    ringKinds.insert(entry.path().extension().string());
  }
  EXPECT_EQ(ringKinds, (std::set<std::string>{".mid", ".mp3", ".wav", ".wma"}));

  int waves = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_device.HostPath(u"\\Windows"))) {
    if (entry.path().extension() != ".wav") {
      continue;
    }
    ++waves;
    std::vector<uint8_t> bytes =
        FileBytes(u"\\Windows\\" + platform::MultiByteToWide(entry.path().filename().string()));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
    EXPECT_EQ(riffSize + 8, bytes.size());
  }
  EXPECT_GE(waves, 5);
  std::vector<uint8_t> midi = FileBytes(u"\\Windows\\Rings\\Classic.mid");
  ASSERT_GE(midi.size(), 14u);
  EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");

  std::optional<std::u16string> directory =
      platform::RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\SoundCategories\\Ring")
          ->QueryString(u"Directory", 150);
  ASSERT_TRUE(directory);
  EXPECT_TRUE(fs::is_directory(m_device.HostPath(directory->substr(0, directory->rfind(u'\\')))));
}

// Given the installed programs, each should be a link to its built binary,
// and the stand-in phone application a plain file.
TEST_F(StandardDeviceTest, InstallsTheProgramsAsLinks) {
  for (std::string_view name : kProgramNames) {
    fs::path link =
        m_device.HostPath(std::u16string(kProgramFolder) + u"\\" + kiv::Ascii(name) + u".exe");
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::absolute(fs::path(KIV_BIN_DIR) / name));
  }
  fs::path phone = m_device.HostPath(u"\\Windows\\cprog.exe");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(phone)));
}

// Given a new device, the phone application should already run, as on a
// phone, without anything in the journal.
// Given a new device, it should be its owner's alone: the root 0700, the
// database and every file 0600.
TEST_F(StandardDeviceTest, IsPrivateToItsOwner) {
  namespace fs = std::filesystem;
  const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(m_device.root()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(m_device.root() / "device.db").permissions(), file);
  for (const auto& entry : fs::recursive_directory_iterator(m_device.root() / "fs")) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      EXPECT_EQ(entry.status().permissions(), file) << entry.path();
    }
  }
}

TEST_F(StandardDeviceTest, RunsThePhoneApplicationFromPowerOn) {
  std::vector<std::u16string> modules;
  for (const platform::ProcessEntry32& process : platform::CreateToolhelp32Snapshot()) {
    modules.push_back(process.modulePath);
  }
  EXPECT_EQ(modules, std::vector<std::u16string>{u"\\Windows\\cprog.exe"});
  EXPECT_EQ(m_device.JournalLines(0), std::vector<std::string>{});
}

// Given the Widcomm profile, the stack's tray should run from power-on as a
// program of its own, its window up, with nothing in the journal.
TEST(WidcommDeviceTest, RunsTheStacksTrayFromPowerOn) {
  kiv::test::TestDevice device("widcomm");
  EXPECT_NE(platform::FindWindow(platform::kWidcommTrayClass, platform::kWidcommTrayTitle),
            platform::Hwnd::None);
  std::vector<std::u16string> modules;
  for (const platform::ProcessEntry32& process : platform::CreateToolhelp32Snapshot()) {
    modules.push_back(process.modulePath);
  }
  EXPECT_THAT(modules, ::testing::Contains(u"\\Windows\\BtTray.exe"));
  EXPECT_TRUE(fs::is_symlink(device.HostPath(u"\\Windows\\BtTray.exe")));
  EXPECT_EQ(device.JournalLines(0), std::vector<std::string>{});
}

// Given the standard profile, the device states should describe a 240x320
// screen at 96 dpi and an OEM text naming none of the special models.
TEST_F(StandardDeviceTest, KeepsTheDeviceStates) {
  using platform::emulated::ReadMeta;
  EXPECT_EQ(ReadMeta(kMetaProfile), "standard");
  EXPECT_EQ(ReadMeta(kMetaScreenWidth), "240");
  EXPECT_EQ(ReadMeta(kMetaScreenHeight), "320");
  EXPECT_EQ(ReadMeta(kMetaScreenDpi), "96");
  std::string oem = ReadMeta(kMetaOemInfo).value_or("");
  EXPECT_FALSE(oem.empty());
  std::transform(oem.begin(), oem.end(), oem.begin(), ::tolower);
  for (const char* model : {"x500", "i730", "m700", "p525"}) {
    EXPECT_EQ(oem.find(model), std::string::npos) << model;
  }
  struct stat info {};
  ASSERT_EQ(::stat((m_device.root() / "run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Given a folder that is not empty, or a profile that does not exist, we
// should build nothing and leave the folder as it was.
TEST(CreateDeviceTest, RefusesBadFoldersAndProfiles) {
  kiv::test::TempFolder temp("kivbuild");
  const fs::path& folder = temp.path();
  fs::create_directories(folder / "busy");
  std::ofstream(folder / "busy" / "keep.txt") << "mine";
  EXPECT_THAT(CreateDevice(folder / "busy", "standard", KIV_BIN_DIR),
              ::testing::HasSubstr("not empty"));
  EXPECT_TRUE(fs::exists(folder / "busy" / "keep.txt"));
  EXPECT_FALSE(CreateDevice(folder / "fresh", "no-such-profile", KIV_BIN_DIR).empty());
  EXPECT_FALSE(IsDevice(folder / "fresh"));
  platform::emulated::SetDeviceRoot(std::nullopt);
}

}  // namespace
}  // namespace emulator
