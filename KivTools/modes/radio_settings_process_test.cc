// The Bluetooth settings of a mode on a device of the Widcomm stack, its tray
// running as the device's own program, driven through kivdevice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using ::testing::Contains;

class WidcommDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
    ASSERT_EQ(m_device.Run("KivTools", {"Boot"}), 0);
  }
  static void SetBtState(int mode, std::u16string_view state) {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    file.SetValue(u"BT State", state);
    ASSERT_TRUE(file.Save());
  }
  std::string StackMode() const {
    return m_device
        .Kivdevice({"reg", "get", "HKLM", "SOFTWARE\\Widcomm\\BtConfig\\General", "StackMode"})
        .out;
  }

  test::TestDevice m_device{"widcomm"};
};

// Given a mode with "BT State" 4, switching to it should switch the stack on
// through the device's tray; a mode with "BT State" 0 switches it off again.
TEST_F(WidcommDevice, BtStateFourSwitchesTheStackOnThroughItsTray) {
  SetBtState(2, u"4");
  SetBtState(4, u"0");
  m_device.NewJournalLines();
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);
  EXPECT_EQ(StackMode(), "REG_DWORD 0x00000001\n");
  EXPECT_THAT(m_device.NewJournalLines(),
              Contains("SendMessage \"Bluetooth Console\" 0x111 4098 0"));
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
  EXPECT_EQ(StackMode(), "REG_DWORD 0x00000000\n");
  EXPECT_THAT(m_device.NewJournalLines(),
              Contains("SendMessage \"Bluetooth Console\" 0x111 4097 0"));
}

// Given the tray started again as a stack that never comes up, "BT State" 4
// should wait its fifty polls and leave the stack off.
TEST_F(WidcommDevice, AStackThatNeverComesUpIsWaitedForFiftyPolls) {
  ASSERT_EQ(m_device.Kivdevice({"close", "Bluetooth Console"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"exec", "\\Windows\\BtTray.exe", "Never"}).exitCode, 0);
  SetBtState(2, u"4");
  m_device.NewJournalLines();
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);
  EXPECT_EQ(StackMode(), "REG_DWORD 0x00000000\n");
  std::vector<std::string> lines = m_device.NewJournalLines();
  EXPECT_THAT(lines, Contains("SendMessage \"Bluetooth Console\" 0x111 4098 0"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sleep 100"), 50);
}

}  // namespace
}  // namespace kiv
