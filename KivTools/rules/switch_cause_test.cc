/*
 * Runs tables of cases through the two steps that name a switch: TriggerOf turns a program and its
 * words into a trigger, then CauseOfSwitch turns that trigger and the hold before and after into a
 * cause. The second table compares the text of CauseName, so a wrong name fails there as well as a
 * wrong cause. The last test pins how stored option texts become holds, since causes depend on
 * them.
 */
#include "KivTools/rules/switch_cause.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct TriggerCase {
  std::u16string program;
  std::vector<std::u16string> words;
  Trigger trigger;
};

TEST(SwitchCause, GivenAProgramAndItsWordsTheTriggerShouldBeWhatStartedIt) {
  const std::u16string tools = u"\\Program Files\\Kivanta\\KivTools.exe";
  const TriggerCase cases[] = {
      {tools, {u"AppRunAtTime"}, Trigger::Scheduled},
      {tools, {u"Lock"}, Trigger::LockScreen},
      {tools, {u"SetMode", u"2"}, Trigger::ByHand},
      {tools, {u"Menu"}, Trigger::ByHand},
      {tools, {}, Trigger::ByHand},
      // Compared exactly, as the dispatcher does.
      {tools, {u"apprunattime"}, Trigger::ByHand},
      {tools, {u"AppRunAtTime", u"x"}, Trigger::ByHand},
      {u"\\Program Files\\Kivanta\\KIVWAKEUP.EXE", {u"AppRunAtTime"}, Trigger::Cell},
  };
  for (const TriggerCase& c : cases) {
    // Copying the characters one by one into a narrow string keeps the message readable only while
    // the paths are plain ASCII.
    EXPECT_EQ(TriggerOf(c.program, c.words), c.trigger)
        << std::string(c.program.begin(), c.program.end());
  }
}

struct CauseCase {
  Trigger trigger;
  Hold before;
  Hold after;
  std::string_view cause;
};

// The rows with a lock on one side show that the hold is looked at before the trigger: Scheduled
// from Lock to Free gives "lock end", not "time entry".
TEST(SwitchCause, GivenTheTriggerAndTheHoldBeforeAndAfterTheCauseShouldBeNamed) {
  const CauseCase cases[] = {
      {Trigger::Scheduled, Hold::Free, Hold::Free, "time entry"},
      {Trigger::Scheduled, Hold::Free, Hold::Calendar, "calendar start"},
      // A second appointment inside the first switches on again.
      {Trigger::Scheduled, Hold::Calendar, Hold::Calendar, "calendar start"},
      {Trigger::Scheduled, Hold::Calendar, Hold::Free, "calendar end"},
      {Trigger::Scheduled, Hold::Lock, Hold::Free, "lock end"},
      {Trigger::LockScreen, Hold::Free, Hold::Lock, "lock"},
      {Trigger::LockScreen, Hold::Lock, Hold::Free, "lock end"},
      {Trigger::ByHand, Hold::Free, Hold::Lock, "lock"},
      {Trigger::ByHand, Hold::Calendar, Hold::Free, "by hand"},
      {Trigger::ByHand, Hold::Free, Hold::Free, "by hand"},
      // The calendar hold does not stop a cell switch, nor does it end.
      {Trigger::Cell, Hold::Calendar, Hold::Calendar, "cell"},
      {Trigger::Cell, Hold::Free, Hold::Free, "cell"},
  };
  for (const CauseCase& c : cases) {
    // Scoped enums do not print by themselves, so a failure shows their numbers: Scheduled,
    // Calendar, Free appears as "0 1 0".
    EXPECT_EQ(CauseName(CauseOfSwitch(c.trigger, c.before, c.after)), c.cause)
        << static_cast<int>(c.trigger) << " " << static_cast<int>(c.before) << " "
        << static_cast<int>(c.after);
  }
}

TEST(SwitchCause, GivenSwitchOptionTextsTheHoldShouldBeReadAsTheProgramsReadIt) {
  EXPECT_EQ(HoldOf(u"10"), Hold::Lock);
  EXPECT_EQ(HoldOf(u" 10"), Hold::Lock);  // read as a number
  EXPECT_EQ(HoldOf(u"8"), Hold::Calendar);
  EXPECT_EQ(HoldOf(u"08"), Hold::Calendar);  // read as a number
  EXPECT_EQ(HoldOf(u"1"), Hold::Free);
  EXPECT_EQ(HoldOf(u""), Hold::Free);
}

}  // namespace
}  // namespace kiv
