#include "KivTools/app/scheduled_wake_up.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/config/switch_record.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/switching/switching_test_util.h"
#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using test::Global;
using test::SetGlobal;
using test::SetModeValue;

const std::u16string kProgram = u"\\Program Files\\Kivanta\\KivTools.exe";

std::string PendingWakeUp() {
  return test::TestDevice::WakeUpTime(kProgram);
}

class ScheduledWakeUpTest : public test::ApplyFixture {
 protected:
  void SetUp() override {
    ApplyFixture::SetUp();
    test::ResetSwitchFiles(u"Switch Time");
    test::SetClock(2026, 3, 5, 7, 4, 5);
    m_logBefore = ReadLog();
    // Drained here so that a test can expect the program's own first action at journal[0].
    m_device.NewJournalLines();
  }

  // The program's entry on a thread of its own, beside a background window
  // of that thread: the keep-awake timer ends with the thread.
  static void Run(std::u16string word) {
    // The window is created and destroyed on this same thread, around the program's run, and the
    // join lets a test read the results without racing it.
    std::thread program([word] {
      platform::WindowParams background;
      background.className = u"Dialog";
      background.title = u"KivWnd";
      platform::Hwnd window = platform::CreateWindow(std::move(background));
      std::vector<std::u16string> words{word};
      RunKivTools(words);
      platform::DestroyWindow(window);
    });
    program.join();
  }
};

// The lock's end is a switch like any other: from its record on no other
// start may come in and take the record for one cut short.
TEST_F(ScheduledWakeUpTest, GivenTheLockHoldsMode4WeShouldEndTheHoldApplyItAndReschedule) {
  SetGlobal(u"SwitchOption", u"10");
  SetGlobal(u"SwitchMode", u"4");
  int unlocked = 0;
  SetSwitchInterruption([&unlocked](SwitchPoint, int) { unlocked += !test::SwitchLockHeld(); });
  Run(u"AppRunAtTime");
  SetSwitchInterruption(nullptr);
  EXPECT_EQ(unlocked, 0);
  EXPECT_EQ(Global(u"SwitchOption"), u"1");
  EXPECT_EQ(Global(u"DefaultMode"), u"4");
  EXPECT_EQ(test::CountApplications(NewLog()), 1);
  EXPECT_EQ(PendingWakeUp(), "2026-03-06 07:04:05");
  const std::vector<std::string> journal = m_device.NewJournalLines();
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal[0], "ExtEscape QUERYESCSUPPORT 0x1803") << "the device wakes first";
  EXPECT_EQ(journal[1], "SetSystemPowerState NULL 0x10000 0x1000");
  EXPECT_EQ(journal.back(), "CeRunAppAtTime \"" +
                                std::string("\\Program Files\\Kivanta\\KivTools.exe") +
                                "\" 2026-03-06 07:04:05");
}

TEST_F(ScheduledWakeUpTest, GivenALockHoldWithNothingRecordedWeShouldKeepTheCurrentMode) {
  SetGlobal(u"SwitchOption", u"10");
  // None of these names an existing mode file, so EndLockHold frees the hold but skips both the
  // application and the change of DefaultMode.
  for (std::u16string_view recorded : {u"-1", u"9", u"", u"x"}) {
    SetGlobal(u"SwitchMode", recorded);
    Run(u"AppRunAtTime");
    EXPECT_EQ(Global(u"SwitchOption"), u"1");
    EXPECT_EQ(Global(u"DefaultMode"), u"3");
    // The run has just freed the hold; the next value needs it locked again.
    SetGlobal(u"SwitchOption", u"10");
  }
  EXPECT_EQ(test::CountApplications(NewLog()), 0);
}

// The lock's end comes first and applies mode 4, then the time check finds the 07:04 entry and
// applies mode 2. That makes two applications, and the 07:30 entry becomes the next wake-up.
TEST_F(ScheduledWakeUpTest, GivenAnEntryDueAfterTheLockEndsWeShouldEndInTheEntrysMode) {
  SetGlobal(u"SwitchOption", u"10");
  SetGlobal(u"SwitchMode", u"4");
  SetModeValue(2, u"Switch Time", u"4:07:04/4:07:30/");
  Run(u"AppRunAtTime");
  EXPECT_EQ(Global(u"DefaultMode"), u"2");
  EXPECT_EQ(test::CountApplications(NewLog()), 2);
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 07:30:05");
}

TEST_F(ScheduledWakeUpTest, GivenABrokenCalendarStoreWeShouldStillSwitchByTimeAndReschedule) {
  SetModeValue(5, u"Switch Time", u"4:07:04/4:18:00/");
  ASSERT_TRUE(test::TestDevice::BreakCalendarStore());
  Run(u"AppRunAtTime");
  EXPECT_EQ(Global(u"DefaultMode"), u"5");
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 18:00:05");
}

// The 07:04 entry is due in this very minute, yet the mode stays 3 because this word runs no time
// check. The wake-up goes to the 09:00 entry.
TEST_F(ScheduledWakeUpTest, GivenReScheduleWeShouldOnlyRegisterTheNextWakeUp) {
  SetModeValue(2, u"Switch Time", u"4:07:04/4:09:00/");
  Run(u"ReSchedule");
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:00:05");
  EXPECT_EQ(Global(u"DefaultMode"), u"3") << "nothing is switched";
}

// Given a scheduled start killed in its switch, a start a minute on should
// still be pending, and it should complete the switch and register the next
// one; under the lock hold the lock's own request is left alone.
TEST_F(ScheduledWakeUpTest, AScheduledStartKilledMidwayLeavesTheNextStartPending) {
  struct Case {
    std::u16string_view switchOption;
    std::string pending;
  };
  const Case cases[] = {{u"1", "2026-03-05 07:05:05"}, {u"10", "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switchOption.begin(), c.switchOption.end()));
    SetGlobal(u"DefaultMode", u"3");
    SetGlobal(u"SwitchOption", c.switchOption);
    SetGlobal(u"SwitchMode", u"4");
    SetModeValue(2, u"Switch Time", u"4:07:04/4:09:00/");
    platform::CeRunAppAtTime(kProgram, std::nullopt);
    SetSwitchInterruption([](SwitchPoint point, int) {
      if (point == SwitchPoint::Recorded) {
        throw 0;
      }
    });
    std::thread program([] {
      std::vector<std::u16string> words{u"AppRunAtTime"};
      EXPECT_THROW(RunKivTools(words), int);
    });
    program.join();
    SetSwitchInterruption(nullptr);
    EXPECT_EQ(PendingWakeUp(), c.pending);
  }
  // The lock's end was cut short on its way to mode 4: the next start ends it.
  test::SetClock(2026, 3, 5, 7, 5, 5);
  Run(u"AppRunAtTime");
  EXPECT_EQ(Global(u"DefaultMode"), u"4");
  EXPECT_EQ(Global(u"SwitchOption"), u"1");
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 09:00:05");
}

// A device model without the calendar store at all.
TEST(ScheduledWakeUpWithoutCalendar, GivenNoCalendarStoreWeShouldStillSwitchByTimeAndReschedule) {
  // This test has no fixture, so it creates the data files, switches and clock itself before the
  // program starts.
  test::TestDevice device("nocalendar");
  CreateDataFiles();
  test::SetGlobal(u"WatchCalendar", u"0");
  test::SetGlobal(u"WatchPhone", u"0");
  test::SetClock(2026, 3, 5, 7, 4, 5);
  SetModeValue(5, u"Switch Time", u"4:07:04/4:18:00/");
  std::thread program([] {
    std::vector<std::u16string> words{u"AppRunAtTime"};
    RunKivTools(words);
  });
  program.join();
  EXPECT_EQ(Global(u"DefaultMode"), u"5");
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 18:00:05");
}

}  // namespace
}  // namespace kiv
