// Automatic switching as the device lives it: the programs started by
// clock advance at the times they registered.
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

class AutomaticSwitching : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-14 07:00:00"});  // a Monday
    ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  }
  // Moves the clock on; the mode and hold then.
  std::string After(const std::string& span) const {
    Ok({"clock", "advance", span});
    return Mode() + "/" + Hold();
  }
};

// Given weekday and weekend switch times edited into the mode files, a week
// should switch at each of them, and only on their days.
TEST_F(AutomaticSwitching, AWeekOfTimeSwitches) {
  SetValue(2, "Switch Time", "12345:08:00/");
  SetValue(4, "Switch Time", "12345:18:30/");
  SetValue(1, "Switch Time", "67:10:00/");
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  struct Step {
    const char* span;
    const char* state;  // mode/hold afterwards
  };
  const Step week[] = {
      {"1h30m", "2/1"},  // Mon 08:30
      {"11h", "4/1"},    // Mon 19:30
      {"13h", "2/1"},    // Tue 08:30
      {"3d", "2/1"},     // Fri 08:30
      {"12h", "4/1"},    // Fri 20:30
      {"13h", "4/1"},    // Sat 09:30: no weekday entry on Saturday
      {"1h", "1/1"},     // Sat 10:30
      {"1d", "1/1"},     // Sun 10:30
      {"22h", "2/1"},    // Mon 08:30
  };
  for (const Step& step : week) {
    EXPECT_EQ(After(step.span), step.state) << step.span << " to " << Ok({"clock", "show"});
  }
  std::vector<std::string> lines = m_device.JournalLines();
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 2"), 6);
  // Every due entry applies its mode, also when it is current already.
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 4"), 5);
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 1"), 2);
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-21 10:00:05\n");
}

// Given a calendar rule and an appointment with a time entry due inside it,
// the appointment's mode should hold until its end, the time entry should
// only be recorded, and the end should bring the recorded mode.
TEST_F(AutomaticSwitching, ACalendarAppointmentSwitchesInAndBack) {
  SetValue(3, "Calendar Rule", "1:-1:/");
  SetValue(4, "Switch Time", "1234567:10:30/");
  Ok({"calendar", "add", "--start", "2026-12-14 10:00", "--end", "2026-12-14 11:00", "--subject",
      "Meeting"});
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-14 10:00:05\n");
  EXPECT_EQ(After("3h15m"), "1/8");  // 10:15, in the meeting
  EXPECT_EQ(Value(0, "SwitchMode"), "3");
  EXPECT_EQ(After("30m"), "1/8");  // 10:45: the time entry is recorded only
  EXPECT_EQ(Value(0, "SwitchMode"), "4");
  EXPECT_EQ(After("30m"), "4/1");  // 11:15, after the meeting
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-15 10:30:05\n");
}

// Given an appointment that switches to a mode allowing no calendar switch,
// its end should bring nothing back but end the hold, so that the next day's
// time entry applies.
TEST_F(AutomaticSwitching, AnAppointmentIntoAModeWithoutCalendarSwitchesEndsItsHold) {
  SetValue(3, "Calendar Rule", "1:2:/");
  SetValue(1, "SwitchCalendar", "0");
  SetValue(4, "Switch Time", "1234567:11:00/");
  Ok({"calendar", "add", "--start", "2026-12-14 09:00", "--end", "2026-12-14 10:00", "--busy",
      "2"});
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(After("2h30m"), "1/8");  // 09:30, in the appointment
  EXPECT_EQ(After("1h"), "1/1");     // 10:30: no return, the hold is over
  EXPECT_EQ(Value(0, "SwitchMode"), "-1");
  EXPECT_EQ(After("1h"), "4/1");  // 11:30: the time entry applied
  EXPECT_EQ(After("3d"), "4/1");
}

// Given a lock-like hold written into the global file by hand, a switch by
// hand should be refused, and the next scheduled start should end the hold
// with the recorded mode before the due time entry applies its own.
TEST_F(AutomaticSwitching, AHoldWrittenByHandEndsAtTheNextScheduledStart) {
  SetValue(4, "Switch Time", "1234567:09:00/");
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  SetValue(0, "SwitchOption", "10");
  SetValue(0, "SwitchMode", "5");
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);
  EXPECT_EQ(Mode() + "/" + Hold(), "3/10");

  m_device.NewJournalLines();
  EXPECT_EQ(After("2h30m"), "4/1");  // 09:30
  std::vector<std::string> lines = m_device.NewJournalLines();
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 5"), 1);  // the hold's mode first
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 4"), 1);
}

// Given cell watching with a 30 minute interval, the wake-up helper should
// run every 30 minutes, and the first run after the phone entered a cell
// that mode 4 lists should switch to mode 4.
TEST_F(AutomaticSwitching, ACellChangeIsSeenAtTheWakeUpHelpersInterval) {
  Ok({"poweroff"});
  Ok({"radio", "cell", "100", "100"});
  SetValue(0, "WatchCellID", "1");
  SetValue(0, "SwitchCellID", "1");
  SetValue(4, "CellLacID", "100-300/");
  Write(Kivanta("KivLocID.txt"), "<TimeInterval : 0:30>\r\n\r\n");
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  EXPECT_NE(Ok({"wakeups"}).find(Kivanta("KivWakeUp.exe") + " 2026-12-14 07:30:00\n"),
            std::string::npos);

  Ok({"clock", "advance", "10m"});
  Ok({"radio", "cell", "100", "300"});
  EXPECT_EQ(After("15m"), "3/1");  // 07:25: not looked at yet
  EXPECT_EQ(After("10m"), "4/1");  // 07:35
  EXPECT_NE(Read(Kivanta("KivLocID.txt")).find("7:30 : 100-300"), std::string::npos);
  EXPECT_NE(Ok({"wakeups"}).find(Kivanta("KivWakeUp.exe") + " 2026-12-14 08:00:00\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kiv::test
