// `kivdevice why` on a device driven as a person would: the cause of the
// last switch and the next switch after each kind of switch, and the next
// switch moving on once it has happened.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

using nlohmann::json;

constexpr std::u16string_view kFolder = u"\\Program Files\\Kivanta";

// Changes one key of a data file and saves it. A failed ASSERT leaves only this helper: the test
// is marked as failed, but its body runs on.
void SetValue(std::u16string_view path, std::u16string_view key, std::u16string_view value) {
  kiv::ConfigFile file;
  ASSERT_TRUE(file.Open(path, kiv::ConfigFile::Access::Change));
  file.SetValue(key, value);
  ASSERT_TRUE(file.Save());
}

void SetModeValue(int mode, std::u16string_view key, std::u16string_view value) {
  SetValue(kiv::ModeFilePathIn(kFolder, kiv::ToText(mode)), key, value);
}

void SetGlobal(std::u16string_view key, std::u16string_view value) {
  SetValue(kiv::GlobalConfigPathIn(kFolder), key, value);
}

// Each test gets a device of its own, set to Wednesday 07:00 and mode 3. The times and modes
// expected below all follow from that start.
class WhyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-16 07:00:00"});  // a Wednesday
    // The data files as the first start writes them, in Normal: the
    // phone's radio on, as a cell report needs it.
    ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  }
  // The result is not checked, so a failing poweroff does not fail the test.
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  void Ok(const std::vector<std::string>& args) {
    kiv::test::CommandResult result = m_device.Kivdevice(args);
    ASSERT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Output that is
  // not JSON gives a discarded value instead of an exception, and Next reads that as "none".
  json Why() {
    kiv::test::CommandResult result = m_device.Kivdevice({"why", "--days", "2", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return json::parse(result.out, nullptr, false);
  }

  kiv::test::TestDevice m_device;
};

// "time  mode  cause" of the next switch, or "none".
std::string Next(const json& why) {
  // The key is checked first, since reading a missing key of a const object is undefined in this
  // JSON library.
  if (!why.contains("next") || why["next"].is_null()) {
    return "none";
  }
  const json& next = why["next"];
  return next["time"].get<std::string>() + "  " + next["toMode"].get<std::string>() + "  " +
         next["cause"].get<std::string>();
}

std::string LastCause(const json& why) {
  return why["last"].is_null() ? "none" : why["last"]["cause"].get<std::string>();
}

TEST_F(WhyTest, GivenASwitchByHandItShouldBeNamedWithItsWords) {
  // SetUp left mode 3, so this is a real change, and it must replace SetUp's own switch as the
  // last one.
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);

  json why = Why();
  EXPECT_EQ(why["mode"]["number"], "2");
  EXPECT_EQ(why["mode"]["picture"], "res:118");
  EXPECT_EQ(LastCause(why), "by hand");
  EXPECT_EQ(why["last"]["commandLine"], "SetMode 2");
  EXPECT_EQ(why["hold"]["kind"], "none");
  EXPECT_EQ(Next(why), "none");
}

TEST_F(WhyTest, GivenTimeEntriesTheNextSwitchShouldMoveOnOnceItHappened) {
  // The digits before the time are weekdays, 5 being Friday, so both entries apply on this
  // Wednesday.
  SetModeValue(4, u"Switch Time", u"1234567:08:00/");
  SetModeValue(2, u"Switch Time", u"1234567:09:00/");
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(Next(Why()), "2026-12-16 08:00:05  4  time entry");

  // Moves 07:00 to 08:30, past the first entry and short of the second. The 08:00 switch must now
  // be the last one and the 09:00 switch the next.
  Ok({"clock", "advance", "1h30m"});

  json why = Why();
  EXPECT_EQ(why["mode"]["number"], "4");
  EXPECT_EQ(LastCause(why), "time entry");
  EXPECT_EQ(why["last"]["time"], "2026-12-16 08:00:05");
  EXPECT_EQ(Next(why), "2026-12-16 09:00:05  2  time entry");
}

TEST_F(WhyTest, GivenAnAppointmentItsStartAndEndShouldBeTheCausesAndTheHoldShouldEndWithIt) {
  // The rule stands in mode 3's file, the mode the device is in, and names mode 4 for the
  // appointment.
  SetModeValue(3, u"Calendar Rule", u"4:-1:/");
  Ok({"calendar", "add", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:00"});
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(Next(Why()), "2026-12-16 10:00:05  4  calendar start");

  // 07:00 becomes 10:30, in the middle of the appointment, so the hold is on and its end still
  // lies ahead.
  Ok({"clock", "advance", "3h30m"});
  json during = Why();
  EXPECT_EQ(during["mode"]["number"], "4");
  EXPECT_EQ(LastCause(during), "calendar start");
  EXPECT_EQ(during["hold"]["kind"], "calendar appointment");
  EXPECT_EQ(during["hold"]["until"], "2026-12-16 11:00:05");
  EXPECT_EQ(Next(during), "2026-12-16 11:00:05  3  calendar end");

  // 10:30 becomes 11:30, past the end at 11:00, and the device is back in mode 3, where it was
  // before the appointment.
  Ok({"clock", "advance", "1h"});
  json after = Why();
  EXPECT_EQ(after["mode"]["number"], "3");
  EXPECT_EQ(LastCause(after), "calendar end");
  EXPECT_EQ(after["hold"]["kind"], "none");
}

TEST_F(WhyTest, GivenATimeEntryInTheMinuteAnAppointmentThatHeldNothingEndsTheEntryIsTheCause) {
  // No calendar rule is set here, so the appointment switches nothing. Its end shares the minute
  // 11:00 with this entry, and the cause must still be the entry.
  SetModeValue(4, u"Switch Time", u"1234567:11:00/");
  Ok({"calendar", "add", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:00"});
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);

  // Moves 07:00 to 11:30, beyond the shared minute.
  Ok({"clock", "advance", "4h30m"});

  json why = Why();
  EXPECT_EQ(why["mode"]["number"], "4");
  EXPECT_EQ(LastCause(why), "time entry");
}

TEST_F(WhyTest, GivenTheBackgroundWindowSwitchingByCellTheCauseShouldBeTheCell) {
  SetGlobal(u"WatchCellID", u"1");
  SetGlobal(u"SwitchCellID", u"1");
  // Mode 2 lists the same pair of numbers that the radio is given next, so this cell should lead
  // to mode 2.
  SetModeValue(2, u"CellLacID", u"1234-5678/");
  Ok({"radio", "cell", "1234", "5678"});

  // The wake-up helper has the background window ask the radio for its cell.
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  // The radio answers on its own thread, possibly after the start settled.
  ASSERT_TRUE(kiv::test::Eventually([&] {
    // The file is opened anew on each try, as another process writes it. Waiting for idle as well
    // lets the switch finish before its cause is read.
    kiv::ConfigFile global;
    global.Open(kiv::GlobalConfigPathIn(kFolder));
    return global.GetValue(u"DefaultMode") == u"2" &&
           m_device.Kivdevice({"wait-idle"}).exitCode == 0;
  }));

  EXPECT_EQ(LastCause(Why()), "cell");
}

TEST_F(WhyTest, GivenRulesThatDoNotDoWhatTheySeemTheWarningsShouldNameThem) {
  SetModeValue(2, u"Switch Time", u"12345:08:00/");
  // Nine entries, two more than are read. The Friday entry comes first, so it is among the seven
  // and meets mode 2's entry at Friday 08:00.
  SetModeValue(4, u"Switch Time", u"5:08:00/1:1:1/1:1:2/1:1:3/1:1:4/1:1:5/1:1:6/1:1:7/1:25:00/");
  SetModeValue(3, u"Calendar Rule", u"7:-1:/");

  // The whole list is compared below, so an extra warning or another order fails the test too.
  std::vector<std::string> warnings = Why()["warnings"];

  const std::vector<std::string> wanted = {
      "Normal's calendar rule switches to mode 7, which does not exist",
      "Loud has 9 switch times; only the first 7 are read",
      "Friday 08:00: Quiet and Loud switch in the same minute; Quiet wins",
  };
  EXPECT_EQ(warnings, wanted);
}

}  // namespace
}  // namespace emulator
