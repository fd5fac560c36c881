// The keys on the phone's case: the device's own answer, journaled.
#include "platform/emulated/shell/hardware_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/registry.h"
#include "platform/wave.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

using Lines = std::vector<std::string>;

uint32_t SystemVolume() {
  return RegKey::Open(Hive::CurrentUser, u"\\ControlPanel\\Volume")
      ->QueryDword(u"Volume")
      .value_or(0);
}

// Given a system volume, each key should move it one level of the six and
// the wave device with it; at an end of the scale it should stay.
TEST(HardwareKeysTest, VolumeKeysStepTheSystemVolumeOneLevel) {
  struct Case {
    uint32_t start;
    HardwareKey key;
    uint32_t after;
    bool written;
  } cases[] = {
      {0x99999999, HardwareKey::VolumeUp, 0xCCCCCCCC, true},
      {0x99999999, HardwareKey::VolumeDown, 0x66666666, true},
      // Between two levels: the next one up, or the level it reaches down.
      {0x7FFF7FFF, HardwareKey::VolumeUp, 0x99999999, true},
      {0x7FFF7FFF, HardwareKey::VolumeDown, 0x33333333, true},
      {0xFFFFFFFF, HardwareKey::VolumeUp, 0xFFFFFFFF, false},
      {0x00000000, HardwareKey::VolumeDown, 0x00000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.key == HardwareKey::VolumeUp ? " up" : " down"));
    kiv::test::TestDevice device;
    ASSERT_TRUE(RegWriteDword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume", c.start));
    device.NewJournalLines();
    ASSERT_TRUE(PressHardwareKey(c.key));
    EXPECT_EQ(SystemVolume(), c.after);
    const std::string name = c.key == HardwareKey::VolumeUp ? "volup" : "voldown";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", c.after);
    Lines expected = {"HardwareKey " + name};
    if (c.written) {
      expected.push_back(std::string("RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD ") +
                         hex);
      std::snprintf(hex, sizeof hex, "0x%X", c.after);
      expected.push_back(std::string("waveOutSetVolume 0 ") + hex);
      EXPECT_EQ(WaveOutGetVolume(0), c.after);
    }
    EXPECT_EQ(device.NewJournalLines(), expected);
  }
}

// Given a device that is on, the power key should darken the display and
// suspend it; a second press should wake it with its display lit.
TEST(HardwareKeysTest, ThePowerKeySuspendsAndWakesTheDevice) {
  kiv::test::TestDevice device;
  device.NewJournalLines();
  ASSERT_FALSE(DeviceSuspended());
  ASSERT_TRUE(PressHardwareKey(HardwareKey::Power));
  EXPECT_TRUE(DeviceSuspended());
  EXPECT_EQ(ScreenDc().GetPowerManagement(), VideoPowerState::Off);
  ASSERT_TRUE(PressHardwareKey(HardwareKey::Power));
  EXPECT_FALSE(DeviceSuspended());
  EXPECT_EQ(ScreenDc().GetPowerManagement(), VideoPowerState::On);
  EXPECT_EQ(device.NewJournalLines(),
            (Lines{"HardwareKey power", "ExtEscape SETPOWERMANAGEMENT 12 1 4",
                   "SetSystemPowerState NULL 0x200000 0x1000", "HardwareKey power",
                   "SetSystemPowerState NULL 0x10000 0x1000"}));
}

// Given a call, the phone application's keys should answer and end it as
// the network's answer and hang-up do; without one they change nothing.
TEST(HardwareKeysTest, TheTalkAndEndKeysAnswerAndEndACall) {
  kiv::test::TestDevice device;
  EXPECT_TRUE(PressHardwareKey(HardwareKey::Talk));
  EXPECT_TRUE(PressHardwareKey(HardwareKey::End));
  EXPECT_EQ(CurrentCallState(), CallState::Idle);
  ASSERT_TRUE(InjectIncomingCall(u"0612345678"));
  ASSERT_TRUE(PressHardwareKey(HardwareKey::Talk));
  EXPECT_EQ(CurrentCallState(), CallState::Connected);
  ASSERT_TRUE(PressHardwareKey(HardwareKey::Talk));  // answered already
  EXPECT_EQ(CurrentCallState(), CallState::Connected);
  ASSERT_TRUE(PressHardwareKey(HardwareKey::End));
  EXPECT_EQ(CurrentCallState(), CallState::Idle);
  ASSERT_TRUE(InjectIncomingCall(u"0612345678"));
  ASSERT_TRUE(PressHardwareKey(HardwareKey::End));  // turned away
  EXPECT_EQ(CurrentCallState(), CallState::Idle);
}

TEST(HardwareKeysTest, NamesOfTheKeys) {
  EXPECT_EQ(HardwareKeyByName("power"), HardwareKey::Power);
  EXPECT_EQ(HardwareKeyByName("volup"), HardwareKey::VolumeUp);
  EXPECT_EQ(HardwareKeyByName("voldown"), HardwareKey::VolumeDown);
  EXPECT_EQ(HardwareKeyByName("talk"), HardwareKey::Talk);
  EXPECT_EQ(HardwareKeyByName("endcall"), HardwareKey::End);
  EXPECT_EQ(HardwareKeyByName("Power"), std::nullopt);
  EXPECT_EQ(HardwareKeyByName("return"), std::nullopt);
}

}  // namespace
}  // namespace platform::emulated
