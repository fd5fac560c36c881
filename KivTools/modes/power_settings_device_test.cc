/*
 * Checks the scale conversion by itself and the setters on an emulated device. Writes are judged
 * in two ways: by reading the value back, and by filtering the journal from a remembered position,
 * which also shows that nothing else was written. Each device test creates its own TestDevice
 * before calling a setter, because the setters reach the registry through the platform and take no
 * device argument.
 */
#include "KivTools/modes/power_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KivTools/modes/device_test_util.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hive;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::u16string_view kBacklightKey = u"\\ControlPanel\\BackLight";
constexpr std::u16string_view kAsusKey = u"\\ControlPanel\\AsusSettings\\Backlight";

TEST(AsusBrightnessScale, GivenEachLevelWeShouldGiveTheIrregularScaleAndHoldOthersToItsEnds) {
  // Covers all eleven levels, because the uneven steps rule out checking a few and inferring the
  // rest. The last three pairs lie outside the range and must give the value of the nearest end.
  const std::pair<int, int> cases[] = {{0, 0},    {1, 8},    {2, 35},  {3, 62},       {4, 89},
                                       {5, 116},  {6, 143},  {7, 170}, {8, 197},      {9, 225},
                                       {10, 255}, {11, 255}, {-1, 0},  {INT_MAX, 255}};
  for (auto [level, value] : cases) {
    EXPECT_EQ(AsusBrightness(level), value) << level;
  }
}

TEST(PlainPowerValues, GivenEachValueWeShouldWriteItUnchangedUnderItsName) {
  test::TestDevice device;
  // Journal lines from before this point, such as those of the device's start, stay out of the
  // comparison.
  const int64_t since = device.LastJournalSeq();
  SetBacklightValue(PowerSource::Battery, BacklightValue::OnTap, 0);
  SetBacklightValue(PowerSource::Battery, BacklightValue::TimeoutUnchecked, 30);
  SetBacklightValue(PowerSource::Battery, BacklightValue::Timeout, 240);
  SetBacklightValue(PowerSource::External, BacklightValue::OnTap, 1);
  SetBacklightValue(PowerSource::External, BacklightValue::TimeoutUnchecked, 0);
  // A negative number has to arrive with its bits unchanged, as 0xFFFFFFFF in the list below.
  SetBacklightValue(PowerSource::External, BacklightValue::Timeout, -1);
  SetSuspendTimeout(PowerSource::Battery, 120);
  SetSuspendTimeout(PowerSource::External, 300);
  const std::string bl = "RegSetValue HKCU \\ControlPanel\\BackLight ";
  const std::string pm = "RegSetValue HKLM \\System\\CurrentControlSet\\Control\\Power\\Timeouts ";
  // The list is exact and ordered: eight calls give eight lines, so an additional write or a
  // swapped name between the two sources would fail.
  EXPECT_THAT(device.JournalLines(since),
              ElementsAre(bl + "BacklightOnTap REG_DWORD 0x00000000",
                          bl + "BatteryTimeoutUnchecked REG_DWORD 0x0000001E",
                          bl + "BatteryTimeout REG_DWORD 0x000000F0",
                          bl + "ACBacklightOnTap REG_DWORD 0x00000001",
                          bl + "ACTimeoutUnchecked REG_DWORD 0x00000000",
                          bl + "ACTimeout REG_DWORD 0xFFFFFFFF",
                          pm + "BattSuspendTimeout REG_DWORD 0x00000078",
                          pm + "ACSuspendTimeout REG_DWORD 0x0000012C"));
}

TEST(PlainPowerValues, GivenMissingKeysWeShouldCreateNothing) {
  test::TestDevice device;
  // The helper puts a backslash before each part, so this removes "\ControlPanel\BackLight".
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "BackLight"});
  test::RemoveRegistryKey(Hive::LocalMachine,
                          {"System", "CurrentControlSet", "Control", "Power", "Timeouts"});
  const int64_t since = device.LastJournalSeq();
  SetBacklightValue(PowerSource::Battery, BacklightValue::Timeout, 60);
  SetSuspendTimeout(PowerSource::External, 60);
  // On this standard model brightness goes to the backlight key removed above, so it belongs among
  // the calls that must write nothing.
  SetExternalBrightness(4);
  // The short prefix "Reg" is wider than "RegSetValue", so a line for a created key that starts
  // this way would be caught as well.
  EXPECT_THAT(test::LinesStartingWith(device.JournalLines(since), {"Reg"}), IsEmpty());
  EXPECT_FALSE(platform::RegKey::Open(Hive::CurrentUser, kBacklightKey));
}

TEST(Brightness, GivenAStandardDeviceWeShouldWriteTheLevelAndSwitchTheBacklightByIt) {
  test::TestDevice device;
  // Each source is tried with level 0 and a level above it, since the on/off flag changes just
  // between those two.
  const struct {
    PowerSource source;
    int level;
    std::u16string_view brightness;
    std::u16string_view onOff;
    uint32_t expectedOnOff;
  } cases[] = {
      {PowerSource::Battery, 0, u"BrightNess", u"OnOffBatt", 0},
      {PowerSource::Battery, 7, u"BrightNess", u"OnOffBatt", 1},
      {PowerSource::External, 0, u"ACBrightNess", u"OnOffAC", 0},
      {PowerSource::External, 10, u"ACBrightNess", u"OnOffAC", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(c.source == PowerSource::Battery ? SetBatteryBrightness(c.level)
                                               : SetExternalBrightness(c.level),
              0);
    // The level must be stored as given here: 7 stays 7 and is not turned into the 170 of the
    // other scale.
    EXPECT_EQ(test::Dword(Hive::CurrentUser, kBacklightKey, c.brightness),
              static_cast<uint32_t>(c.level));
    EXPECT_EQ(test::Dword(Hive::CurrentUser, kBacklightKey, c.onOff), c.expectedOnOff);
  }
  // The standard path must not bring the maker's key into being.
  EXPECT_FALSE(platform::RegKey::Open(Hive::LocalMachine, kAsusKey));
}

TEST(Brightness, GivenTheAsusModelWeShouldWriteItsScaleToItsOwnKeyOnly) {
  // The model name given here is what SetBrightness looks for in the OEM info, so both calls below
  // take the maker's branch.
  test::TestDevice device("p525");
  const int64_t since = device.LastJournalSeq();
  SetBatteryBrightness(7);
  SetExternalBrightness(10);
  // Levels 7 and 10 come out as 170 and 255 on the maker's scale.
  EXPECT_EQ(test::Dword(Hive::LocalMachine, kAsusKey, u"BatteryPower"), 170u);
  EXPECT_EQ(test::Dword(Hive::LocalMachine, kAsusKey, u"ExternalPower"), 255u);
  // Exactly two writes are allowed, both to the maker's key, so a further write of the plain level
  // or the on/off flag would fail the test.
  EXPECT_THAT(test::LinesStartingWith(device.JournalLines(since), {"RegSetValue"}),
              ElementsAre(::testing::HasSubstr("AsusSettings\\Backlight BatteryPower"),
                          ::testing::HasSubstr("AsusSettings\\Backlight ExternalPower")));
}

}  // namespace
}  // namespace kiv
