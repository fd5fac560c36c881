// The clock moved to a chosen moment, or to the next mode change, with the
// programs started on the way as their requests fall due.
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class ClockMoments : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-14 07:00:00"});  // a Monday
    Ok({"exec", "KivTools", "Boot"});
    SetValue(4, "Switch Time", "12345:08:00/");
    SetValue(2, "Switch Time", "12345:18:30/");
    Ok({"exec", "KivTools", "ReSchedule"});
  }
};

// Given time entries, "clock next" should name the next change, move the
// clock to it with the programs' own start, and the report should name the
// switch with its cause.
TEST_F(ClockMoments, NextGoesToTheNextModeChange) {
  const std::string out = Ok({"clock", "next"});
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "next  2026-12-14 08:00:05  Normal -> Loud  (time entry)");
  EXPECT_NE(out.find("2026-12-14 08:00:05 started " + Kivanta("KivTools.exe") + " AppRunAtTime"),
            std::string::npos)
      << out;
  EXPECT_EQ(Ok({"clock", "show"}), "2026-12-14 08:00:05 frozen\n");
  EXPECT_EQ(Mode(), "4");
  const std::string report = Ok({"switches", "--last", "1"});
  EXPECT_EQ(report.substr(0, report.find('\n')),
            "2026-12-14 08:00:05  Normal -> Loud  (time entry)");

  const std::string second = Ok({"clock", "next"});
  EXPECT_EQ(second.substr(0, second.find('\n')),
            "next  2026-12-14 18:30:05  Loud -> Quiet  (time entry)");
  EXPECT_EQ(Mode(), "2");
}

// Given a moment, the clock should go there, starting what falls due on the
// way; a moment before the clock is refused and leaves it.
TEST_F(ClockMoments, AdvanceToAMoment) {
  Ok({"clock", "advance", "--to", "2026-12-14 12:00:00"});
  EXPECT_EQ(Ok({"clock", "show"}), "2026-12-14 12:00:00 frozen\n");
  EXPECT_EQ(Mode(), "4");
  CommandResult back = Kivdevice({"clock", "advance", "--to", "2026-12-14 11:00:00"});
  EXPECT_EQ(back.exitCode, 2);
  EXPECT_NE(back.err.find("is before the clock's 2026-12-14 12:00:00"), std::string::npos)
      << back.err;
  EXPECT_EQ(Kivdevice({"clock", "advance", "--to", "noon"}).exitCode, 2);
  EXPECT_EQ(Ok({"clock", "show"}), "2026-12-14 12:00:00 frozen\n");
}

// Given no rule that switches, "clock next" should say so and leave the
// clock where it was.
TEST_F(ClockMoments, NextWithoutAChangeLeavesTheClock) {
  SetValue(4, "Switch Time", "");
  SetValue(2, "Switch Time", "");
  Ok({"exec", "KivTools", "ReSchedule"});
  CommandResult next = Kivdevice({"clock", "next", "--days", "2"});
  EXPECT_EQ(next.exitCode, 1);
  EXPECT_NE(next.err.find("no mode change within 2 days"), std::string::npos) << next.err;
  EXPECT_EQ(Ok({"clock", "show"}), "2026-12-14 07:00:00 frozen\n");
}

}  // namespace
}  // namespace kiv::test
