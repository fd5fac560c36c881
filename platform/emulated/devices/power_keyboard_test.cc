// The system power state and synthesised keys: journaled, and the power
// state lights the display as the device's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/keyboard.h"
#include "platform/power_state.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

class PowerAndKeys : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

TEST_F(PowerAndKeys, GivenTheSystemForcedOnWeShouldLightTheDisplay) {
  ASSERT_TRUE(ScreenDc().SetPowerManagement(VideoPowerState::Off));
  // Drops the line that switching the display off has just written, so the check below sees only
  // the power call.
  m_device.NewJournalLines();
  EXPECT_TRUE(SetSystemPowerState({}, POWER_STATE_ON, POWER_FORCE));
  EXPECT_EQ(ScreenDc().GetPowerManagement(), VideoPowerState::On);
  // The state is stored in decimal: 0x10000 is 65536.
  EXPECT_EQ(emulated::ReadMeta("state.power.system"), "65536");
  // One line only: the display is lit through its stored value, not through a display call that
  // would journal itself.
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{"SetSystemPowerState NULL 0x10000 0x1000"}));
}

TEST_F(PowerAndKeys, GivenAStateTheDeviceDoesNotKnowWeShouldRefuseIt) {
  EXPECT_FALSE(SetSystemPowerState({}, 0x12345, 0));
  // A named state is refused even when the state number beside it is a known one.
  EXPECT_FALSE(SetSystemPowerState(u"boot", POWER_STATE_ON, 0));
  // Neither refused call may have stored a system state.
  EXPECT_EQ(emulated::ReadMeta("state.power.system"), std::nullopt);
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{"SetSystemPowerState NULL 0x12345 0x0",
                                               "SetSystemPowerState boot 0x10000 0x0"}));
}

TEST_F(PowerAndKeys, GivenASilentKeyWeShouldJournalIt) {
  keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
  // The flags are joined, key-up 0x2 and silent 0x4, which gives 0x6.
  EXPECT_EQ(m_device.NewJournalLines(), (Lines{"keybd_event 0x87 0 0x6 0"}));
}

}  // namespace
}  // namespace platform
