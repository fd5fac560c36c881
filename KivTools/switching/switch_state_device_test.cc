#include "KivTools/config/global_config.h"
#include "KivTools/switching/switching_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "KivTools/config/data_files.h"
#include "KivTools/config/global_test_util.h"
#include "KivTools/switching/mode_tray_test_util.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using test::SetGlobal;

std::optional<uint32_t> SystemVolume() {
  return platform::RegReadDword(platform::Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume");
}

class SetModeTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDataFiles(); }

  bool Journaled(std::string_view text) const {
    std::vector<std::string> lines = m_device.JournalLines(m_since);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }

  test::TestDevice m_device;
  test::ModeTray m_tray;
  int64_t m_since = 0;
};

// Given a free hold, we should record the mode, free the hold, notify and
// apply the mode's settings.
TEST_F(SetModeTest, AppliesAndRecordsTheMode) {
  SetGlobal(keys::kSwitchOption, kHoldCalendar);
  SetModeByHand(2);
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"2");
  EXPECT_EQ(ReadGlobalValue(keys::kSwitchOption), kHoldFree);
  EXPECT_EQ(m_tray.notices(), 1);
  EXPECT_EQ(SystemVolume(), 0x66666666u);
}

// Given the lock hold, we should only notify: no file, registry or device
// change.
TEST_F(SetModeTest, UnderTheLockHoldOnlyNotifies) {
  SetGlobal(keys::kSwitchOption, kHoldLock);
  const std::string before = FileBytes(m_device.HostPath(GlobalConfigPath()));
  m_since = m_device.LastJournalSeq();
  SetModeByHand(2);
  EXPECT_EQ(FileBytes(m_device.HostPath(GlobalConfigPath())), before);
  EXPECT_EQ(m_tray.notices(), 1);
  EXPECT_FALSE(Journaled("RegSetValue"));
}

// Given a mode whose file does not exist, we should change nothing at all.
TEST_F(SetModeTest, MissingModeFileChangesNothing) {
  const std::string before = FileBytes(m_device.HostPath(GlobalConfigPath()));
  m_since = m_device.LastJournalSeq();
  for (int mode : {0, 6, 9, -1}) {
    SetModeByHand(mode);
  }
  EXPECT_EQ(FileBytes(m_device.HostPath(GlobalConfigPath())), before);
  EXPECT_EQ(m_tray.notices(), 0);
  EXPECT_FALSE(Journaled("RegSetValue"));
}

// Given the real program started with "SetMode 4", the device should end up
// in mode 4; a lower-case word does nothing.
TEST(SetModeProgram, SwitchesTheDeviceFromTheCommandLine) {
  test::TestDevice device;
  ASSERT_EQ(device.Run("KivTools", {"setmode", "4"}), 0);
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"3");
  ASSERT_EQ(device.Run("KivTools", {"SetMode", "4"}), 0);
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"4");
  EXPECT_EQ(SystemVolume(), 0xFFFFFFFFu);
  EXPECT_EQ(
      platform::RegReadDword(platform::Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Ringer"),
      0xFFFFFFFFu);
}

}  // namespace
}  // namespace kiv
