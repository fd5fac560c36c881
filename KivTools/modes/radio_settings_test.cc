#include "KivTools/modes/radio_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/code_mask.h"
#include "platform/bluetooth.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/ril.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using Lines = std::vector<std::string>;
using test::WidcommStart;
using test::WidcommTray;

// In the journal, 0x111 is WM_COMMAND; command 4098 switches the stack on and 4097 off. The
// StackMode lines below come from the simulated tray answering the command, not from the code
// under test.
const std::string kTrayOn = "SendMessage \"Bluetooth Console\" 0x111 4098 0";
const std::string kTrayOff = "SendMessage \"Bluetooth Console\" 0x111 4097 0";
const std::string kStackOn =
    "RegSetValue HKLM SOFTWARE\\Widcomm\\BtConfig\\General StackMode REG_DWORD 0x00000001";
const std::string kStackOff =
    "RegSetValue HKLM SOFTWARE\\Widcomm\\BtConfig\\General StackMode REG_DWORD 0x00000000";

// Tests whose code path sleeps call this first. ASSERT_TRUE needs a function returning void, and a
// failure leaves only this helper, not the calling test.
void FreezeClock() {
  platform::SystemTime time;
  time.year = 2026;
  time.month = 3;
  time.day = 2;
  time.hour = 9;
  ASSERT_TRUE(test::TestDevice::FreezeClock(time));
}

class RadioSettings : public ::testing::Test {
 protected:
  explicit RadioSettings(std::string_view profile = "standard") : m_device(profile) {}

  // The journal since the last call.
  Lines Journal() { return m_device.NewJournalLines(); }

  test::TestDevice m_device;
};

struct BluetoothCase {
  const char16_t* state;
  Lines calls;
};

TEST_F(RadioSettings, GivenEachBtStateWithoutWidcommWeShouldSetOnlyThePlatformStack) {
  // The odd texts pin down how the number is read: a leading blank is skipped, "abc" and the empty
  // text read as 0 and switch off, and a number too large for an int matches no case. "4" shows
  // only the platform stack going off, because Widcomm is not installed in this profile.
  const BluetoothCase cases[] = {
      {u"0", {"BthSetMode 0"}},
      {u"1", {"BthSetMode 1"}},
      {u"2", {"BthSetMode 2"}},
      {u"4", {"BthSetMode 0"}},
      {u"5", {"BthSetMode 0"}},
      {u"6", {"BthSetMode 0"}},
      {u" 2", {"BthSetMode 2"}},
      {u"3", {}},
      {u"7", {}},
      {u"-1", {}},
      {u"abc", {"BthSetMode 0"}},
      {u"", {"BthSetMode 0"}},
      {u"99999999999", {}},
  };
  for (const BluetoothCase& c : cases) {
    // Narrowing each char16_t to char is enough for the trace, as the states are plain ASCII.
    SCOPED_TRACE(std::string(c.state, c.state + std::char_traits<char16_t>::length(c.state)));
    EXPECT_EQ(SetBluetoothState(c.state), 0);
    EXPECT_EQ(Journal(), c.calls);
  }
  EXPECT_EQ(GetWidcommStackMode(), -1);
  EXPECT_EQ(SetWidcommPower(Power::On), -1);
}

class WidcommSettings : public RadioSettings {
 protected:
  WidcommSettings() : RadioSettings("widcomm") {}
  // The device's own tray gives way to the one each test sets up.
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"close", "Bluetooth Console"}).exitCode, 0);
    ASSERT_EQ(platform::FindWindow(platform::kWidcommTrayClass, platform::kWidcommTrayTitle),
              platform::Hwnd::None);
    Journal();
  }
};

TEST_F(WidcommSettings, GivenTheTrayWeShouldSwitchTheStackByItsCommandsAroundThePlatformStack) {
  WidcommTray tray;
  Journal();
  EXPECT_EQ(GetWidcommStackMode(), 0);

  SetBluetoothState(u"4");
  // Going to Widcomm, the platform stack is switched off first; going back, below, the tray
  // command comes first.
  EXPECT_EQ(Journal(), (Lines{"BthSetMode 0", kTrayOn, kStackOn}));
  EXPECT_EQ(GetWidcommStackMode(), 1);

  SetBluetoothState(u"4");  // already on: no command
  EXPECT_EQ(Journal(), (Lines{"BthSetMode 0"}));

  SetBluetoothState(u"1");
  EXPECT_EQ(Journal(), (Lines{kTrayOff, kStackOff, "BthSetMode 1"}));
  EXPECT_EQ(GetWidcommStackMode(), 0);
  EXPECT_EQ(platform::BthGetMode(), platform::BthMode::Connectable);

  SetBluetoothState(u"4");
  SetBluetoothState(u"0");
  Lines lines = Journal();
  // Both calls are in this journal, three lines each, so only the last three belong to switching
  // off.
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"BthSetMode 0", kTrayOff, kStackOff}));
}

// No WidcommTray is created here, so the window search fails. The empty journal proves that
// neither a command nor a sleep took place.
TEST_F(WidcommSettings, GivenNoTrayWindowSwitchingOnShouldReportItAndNotWait) {
  EXPECT_EQ(SetWidcommPower(Power::On), -2);
  EXPECT_EQ(SetWidcommPower(Power::Off), 0);
  EXPECT_TRUE(Journal().empty());
  // Writing the value by hand shows that the mode is taken from the registry alone, with no tray
  // window needed.
  platform::RegWriteDword(platform::Hive::LocalMachine, platform::kWidcommKey, u"StackMode", 1);
  EXPECT_EQ(GetWidcommStackMode(), 1);
}

TEST_F(WidcommSettings, GivenAStackThatNeverComesUpWeShouldGiveUpAfterFiftyPolls) {
  FreezeClock();
  WidcommTray tray(WidcommStart::Never);
  Journal();
  EXPECT_EQ(SetWidcommPower(Power::On), -3);
  Lines lines = Journal();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kTrayOn);
  // The mode never becomes 1, so the count runs to its limit of 50, which is above the late limit
  // of 35 and gives -3.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sleep 100"), 50);
  EXPECT_EQ(GetWidcommStackMode(), 0);
}

TEST_F(WidcommSettings, GivenMessagesWhileWaitingWeShouldServeOurWindowsAndKeepAQuitRequest) {
  FreezeClock();
  WidcommTray tray(WidcommStart::Never);
  std::vector<uint32_t> served;
  platform::WindowParams params;
  params.className = u"Probe";
  // The procedure holds a reference to the local vector, so the window is destroyed before the
  // test ends.
  params.proc = [&served](platform::Hwnd, uint32_t message, platform::WParam,
                          platform::LParam) -> platform::LResult {
    served.push_back(message);
    return 0;
  };
  platform::Hwnd own = platform::CreateWindow(std::move(params));
  ASSERT_NE(own, platform::Hwnd::None);
  // 0x0200 lies within the range served during the wait, WM_USER + 1 (0x401) lies above it, and
  // the quit request carries exit code 4 so that its reposting can be checked.
  platform::PostMessage(own, 0x0200, 0, 0);
  platform::PostMessage(own, platform::WM_USER + 1, 0, 0);
  platform::PostQuitMessage(4);

  EXPECT_EQ(SetWidcommPower(Power::On), -3);
  EXPECT_EQ(served, std::vector<uint32_t>{0x0200});
  platform::Msg msg;
  // The private message is still queued and comes out first. GetMessage then returns false for the
  // quit request, whose wParam must still be 4.
  ASSERT_TRUE(platform::GetMessage(msg));
  EXPECT_EQ(msg.message, platform::WM_USER + 1);
  EXPECT_FALSE(platform::GetMessage(msg));
  EXPECT_EQ(msg.wParam, 4u);
  platform::DestroyWindow(own);
}

TEST_F(WidcommSettings, GivenAStackModeOfAnotherTypeWeShouldReadItAsOff) {
  auto key = platform::RegKey::Open(platform::Hive::LocalMachine, platform::kWidcommKey);
  ASSERT_TRUE(key);
  // A string "1" is not a DWORD, so the query yields nothing and the mode falls back to 0, not to
  // -1, since the key exists.
  key->SetString(u"StackMode", u"1");
  EXPECT_EQ(GetWidcommStackMode(), 0);
}

TEST_F(RadioSettings, GivenHeadsetStatesWeShouldWriteOnlyZeroOrOneAndOnlyWhereTheKeyIs) {
  // Without the key the setter must neither write nor create it; creating it below is what makes
  // the same call take effect.
  SetHeadsetState(1);
  EXPECT_TRUE(Journal().empty());
  EXPECT_FALSE(platform::RegKey::Open(platform::Hive::CurrentUser, u"\\Software\\HTC\\BTProfile"));

  ASSERT_TRUE(platform::RegKey::Create(platform::Hive::CurrentUser, u"\\Software\\HTC\\BTProfile"));
  Journal();
  const std::pair<int, Lines> cases[] = {
      {1, {"RegSetValue HKCU \\Software\\HTC\\BTProfile ON REG_DWORD 0x00000001"}},
      {0, {"RegSetValue HKCU \\Software\\HTC\\BTProfile ON REG_DWORD 0x00000000"}},
      {2, {}},
      {-1, {}},
  };
  for (const auto& [state, calls] : cases) {
    EXPECT_EQ(SetHeadsetState(state), 0);
    EXPECT_EQ(Journal(), calls) << state;
  }
}

TEST_F(RadioSettings, GivenNoRadioLibraryWifiShouldBeSkipped) {
  EXPECT_EQ(SetWifiState(0), 0);
  // A failed load leaves nothing to free, so no FreeLibrary line follows.
  EXPECT_EQ(Journal(), (Lines{"LoadLibrary ossvcs.dll"}));
}

class WirelessSettings : public RadioSettings {
 protected:
  WirelessSettings() : RadioSettings("wireless2") {}
};

TEST_F(WirelessSettings, GivenTwoManagedDevicesWeShouldSwitchBothAndNothingElse) {
  SetWifiState(0);
  // The device list has to be freed before the library is, and both only after the last radio has
  // been switched.
  EXPECT_EQ(Journal(),
            (Lines{"LoadLibrary ossvcs.dll", "GetWirelessDevices 0", "ChangeRadioState WLAN1 0 1",
                   "ChangeRadioState WLAN2 0 1", "FreeDeviceList", "FreeLibrary ossvcs.dll"}));
  EXPECT_EQ(test::TestDevice::State("state.wireless.WLAN1"), "0");
  EXPECT_EQ(test::TestDevice::State("state.wireless.WLAN2"), "0");
  // No recorded state means that the Bluetooth and cellular entries were passed over, as they are
  // not of the managed type.
  EXPECT_EQ(test::TestDevice::State("state.wireless.BTHUB"), std::nullopt);
  EXPECT_EQ(test::TestDevice::State("state.wireless.Cellular"), std::nullopt);
  SetWifiState(1);
  EXPECT_EQ(test::TestDevice::State("state.wireless.WLAN2"), "1");
  Journal();
  for (int state : {2, 5, -1}) {
    SetWifiState(state);
    // An empty journal shows that the number is rejected before the library is even loaded.
    EXPECT_TRUE(Journal().empty()) << state;
  }
}

// The version settles at 0x20000, the upper end of the range offered. The two 4s of lineOpen are
// owner privilege and interactive voice. Close and shutdown come from the destructors.
const Lines kLineQuery = {"lineInitializeEx KivTools",
                          "lineNegotiateAPIVersion 0 0x10004 0x20000",
                          "lineOpen 0 0x20000 4 4",
                          "lineGetEquipmentState",
                          "lineClose",
                          "lineShutdown"};

// RIL_Initialize is left out, so that the same list can follow both a plain switch-on and the off
// half of state 2. The journal shows a PIN that is not empty as ***.
const Lines kRadioOn = {"SimInitialize 0",         "RIL_SetEquipmentState 2",
                        "SimUnlockPhone *** \"\"", "RIL_RegisterOnNetwork 1",
                        "RIL_Deinitialize",        "SimDeinitialize"};

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST_F(RadioSettings, GivenRadioOnWhileItIsOnWeShouldOnlyAskTheLine) {
  // The device starts at full functionality (5), which is what makes the request below stop after
  // the query.
  EXPECT_EQ(GetRadioEquipmentState(), 5u);
  Journal();
  SetPhoneRadioState(1, u"1234");
  EXPECT_EQ(Journal(), kLineQuery);
}

TEST_F(RadioSettings, GivenRadioStatesWeShouldSendTheRilAndSimCallsInOrder) {
  FreezeClock();
  const std::string open = "RIL_Initialize 1 0xFF0000 0x55AA55AA";
  SetPhoneRadioState(0, u"1234");
  // There is no line query for state 0, as only state 1 asks whether the radio is already on.
  EXPECT_EQ(Journal(), (Lines{open, "RIL_SetEquipmentState 1", "RIL_RegisterOnNetwork 1",
                              "RIL_Deinitialize"}));
  EXPECT_EQ(GetRadioEquipmentState(), 1u);
  Journal();

  SetPhoneRadioState(1, u"1234");
  EXPECT_EQ(Journal(), Concat({kLineQuery, {open}, kRadioOn}));
  EXPECT_EQ(GetRadioEquipmentState(), 5u);
  Journal();

  SetPhoneRadioState(2, u"1234");
  // One open serves both halves of the cycle: after the 2 s pause the list goes straight on to the
  // SIM and RIL steps.
  EXPECT_EQ(Journal(), Concat({{open, "RIL_SetEquipmentState 1", "Sleep 2000"}, kRadioOn}));
  // An empty PIN is still sent, and shows as empty.
  SetPhoneRadioState(2, u"");
  // Index 5 follows the open, the minimum state, the sleep, SimInitialize and the full state.
  EXPECT_EQ(Journal().at(5), "SimUnlockPhone \"\" \"\"");
  for (int state : {3, -1, 99}) {
    SetPhoneRadioState(state, u"1234");
    EXPECT_TRUE(Journal().empty()) << state;
  }
}

TEST_F(RadioSettings, GivenAModesMaskedPinWeShouldUnlockTheSimWhenTheRadioComesOn) {
  FreezeClock();
  test::TestDevice::SetSimPin(u"2468");
  std::u16string masked = u"2468";
  ApplyCodeMask(masked, masked.size());
  ConfigFile mode;
  // A length longer than the stored code must not cost a PIN attempt.
  mode.AppendText(u"<Mode>\n\t<Sim Len : 7>\n\t<Sim Code : " + masked +
                  u">\n\t<Radio State : 2>\n<\\Mode>\n");
  ApplyPhoneRadioSettings(mode);
  EXPECT_EQ(test::TestDevice::State("state.sim.locked"), "0");
  // All three attempts remaining means that the first PIN sent was right.
  EXPECT_EQ(test::TestDevice::State("state.sim.attempts"), "3");
  // The PIN in clear must not show up in any journaled line.
  for (const std::string& line : Journal()) {
    EXPECT_EQ(line.find("2468"), std::string::npos) << line;
  }
}

TEST_F(RadioSettings, GivenPacketDataWeShouldRequestAndHangUpTheConnection) {
  StopPacketData();
  EXPECT_EQ(Journal(), (Lines{"RasEnumConnections"}));

  StartPacketData();
  EXPECT_EQ(Journal(), (Lines{"ConnMgrEstablishConnection {436EF144-B4FB-4863-A041-8F905A62C572} "
                              "0x1 0x1 0x200 0 0"}));
  ASSERT_EQ(platform::RasEnumConnections().size(), 1u);
  // Counting the connections is itself journaled as an enumeration, so that line is dropped before
  // the hang-up is checked.
  Journal();

  StopPacketData();
  EXPECT_EQ(Journal(), (Lines{"RasEnumConnections", "RasGetConnectStatus 1", "RasHangUp 1"}));
  EXPECT_TRUE(platform::RasEnumConnections().empty());
}

}  // namespace
}  // namespace kiv
