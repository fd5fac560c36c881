/*
 * Checks WakeDevice by comparing the exact journal lines it causes, in order, and the power states
 * the device ends up with. The journal is drained before each measured step, so that setup lines
 * do not count. A lit display, a dark one and a driver without the power escape cover the paths
 * through the display handling; the last test covers the timer.
 */
#include "KivTools/app/wake_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using Lines = std::vector<std::string>;
using platform::VideoPowerState;

const std::string kAskEscape = "ExtEscape QUERYESCSUPPORT 0x1803";
const std::string kForceOn = "SetSystemPowerState NULL 0x10000 0x1000";
const std::string kKeepDark = "ExtEscape SETPOWERMANAGEMENT 12 1 4";
// 0x87 is VK_F24, and 0x6 joins the key-up flag (2) with the silent flag (4).
const std::string kSilentKey = "keybd_event 0x87 0 0x6 0";

class WakeDeviceTest : public ::testing::Test {
 protected:
  void SetDisplay(VideoPowerState state) {
    ASSERT_TRUE(platform::ScreenDc().SetPowerManagement(state));
    m_device.NewJournalLines();
  }
  // WakeDevice leaves its timer running; without this, its ticks could reach the next test on the
  // same thread.
  void TearDown() override { platform::KillTimer(platform::Hwnd::None, m_timer); }

  test::TestDevice m_device;
  uint32_t m_timer = 0;
};

TEST_F(WakeDeviceTest, GivenALitDisplayWeShouldForceTheSystemOnAndResetTheIdleTimers) {
  SetDisplay(VideoPowerState::On);
  m_timer = WakeDevice();
  // One key is sent before the timer is set and one after it, hence two without any tick.
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{kAskEscape, kForceOn, kSilentKey, kSilentKey}));
  EXPECT_EQ(test::TestDevice::State("state.display.power"), "1");
  // 65536 is the 0x10000 of the force-on line.
  EXPECT_EQ(test::TestDevice::State("state.power.system"), "65536");
}

TEST_F(WakeDeviceTest, GivenADarkDisplayWeShouldKeepItDarkWhileTheSystemRuns) {
  SetDisplay(VideoPowerState::Off);
  m_timer = WakeDevice();
  EXPECT_EQ(m_device.NewJournalLines(),
            (Lines{kAskEscape, kForceOn, kKeepDark, kSilentKey, kSilentKey}));
  EXPECT_EQ(test::TestDevice::State("state.display.power"), "4");
}

TEST_F(WakeDeviceTest, GivenADisplayDriverWithoutThePowerEscapeWeShouldOnlySendTheKeys) {
  SetDisplay(VideoPowerState::Off);
  test::TestDevice::SetState("device.display.power_escape", "0");
  m_timer = WakeDevice();
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{kAskEscape, kSilentKey, kSilentKey}));
  // The early return skips the force-on, so this state was never written.
  EXPECT_EQ(test::TestDevice::State("state.power.system"), std::nullopt);
}

TEST_F(WakeDeviceTest, GivenAMessageLoopWeShouldKeepSendingTheKeyEveryTick) {
  m_timer = WakeDevice();
  ASSERT_NE(m_timer, 0u);
  m_device.NewJournalLines();
  platform::Msg msg;
  // Waits for the first tick. A thread timer's message carries no window, and dispatching it calls
  // the timer's callback.
  ASSERT_TRUE(platform::GetMessage(msg));
  EXPECT_EQ(msg.message, platform::WM_TIMER);
  EXPECT_EQ(msg.hwnd, platform::Hwnd::None);
  platform::DispatchMessage(msg);
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{kSilentKey}));
}

}  // namespace
}  // namespace kiv
