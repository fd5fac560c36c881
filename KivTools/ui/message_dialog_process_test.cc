// The message box in a program of its own on the device, driven from
// outside through kivdevice as the web screen will drive it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_device.h"

namespace kiv {
namespace {

using ::testing::HasSubstr;

class MessageDialogProcessTest : public ::testing::Test {
 protected:
  // Starts the demo program as a device process and waits for its box.
  int Start(std::u16string words) {
    std::filesystem::path link = m_device.HostPath(u"\\Program Files\\Kivanta\\kivdialogdemo.exe");
    std::filesystem::create_symlink(std::filesystem::path(KIV_BIN_DIR) / "kivdialogdemo", link);
    test::StartedProgram launch =
        test::TestDevice::Start(u"\\Program Files\\Kivanta\\kivdialogdemo.exe", words);
    EXPECT_GT(launch.pid, 0) << launch.error;
    EXPECT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
    return launch.pid;
  }

  test::TestDevice m_device;
};

// Given the box of another process on the screen, a tap on its button
// through kivdevice should end that process with result 1.
TEST_F(MessageDialogProcessTest, ATapOnTheButtonEndsTheProgramWithOne) {
  int pid = Start(u"");
  test::CommandResult screen = m_device.Kivdevice({"screen"});
  EXPECT_THAT(screen.out, HasSubstr("window"));
  EXPECT_THAT(screen.out, HasSubstr("paint fill 0,0,240,320 0xCC9966"));
  EXPECT_THAT(screen.out, HasSubstr("Button \"OK\" style 0x50010000 at 90,200,150,220"));
  EXPECT_THAT(screen.out, HasSubstr("colours 0xFFFFFF on 0xCC9966"));
  EXPECT_EQ(m_device.Kivdevice({"tap", "120", "210"}).exitCode, 0);
  EXPECT_EQ(test::TestDevice::WaitProgram(pid), 1);
}

// Given the two-button box, a tap on the second button should give 2, and
// a tap where no window is should be refused with a message.
TEST_F(MessageDialogProcessTest, TheSecondButtonGivesTwo) {
  int pid = Start(u"question");
  test::CommandResult nowhere = m_device.Kivdevice({"tap", "1000", "1000"});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_THAT(nowhere.err, HasSubstr("no window at 1000,1000"));
  EXPECT_EQ(m_device.Kivdevice({"tap", "155", "210"}).exitCode, 0);
  EXPECT_EQ(test::TestDevice::WaitProgram(pid), 2);
}

}  // namespace
}  // namespace kiv
