// A change of the calendar, heard by the background window, moves the next
// wake-up.
#include <gtest/gtest.h>

#include <string>

#include "KivTools/app/background_window.h"
#include "KivTools/switching/switching_test_util.h"
#include "common/messages.h"
#include "platform/peek_message.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

// File times count steps of 100 nanoseconds, so an hour is 3600 times 10,000,000.
constexpr platform::FileTime kHour = 36'000'000'000;

std::string PendingWakeUp() {
  return test::TestDevice::WakeUpTime(u"\\Program Files\\Kivanta\\KivTools.exe");
}

class CalendarChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDataFiles();
    test::SetGlobal(keys::kWatchPhone, u"0");
    test::SetClock(2026, 3, 5, 7, 4, 9);
    ASSERT_TRUE(m_window.Create());
    m_window.StartWatchers();
  }

  void AddAppointmentIn(int hours) {
    test::Appointment appointment;
    appointment.start = test::TestDevice::Now() + hours * kHour;
    appointment.end = appointment.start + kHour;
    ASSERT_TRUE(test::TestDevice::AddAppointment(appointment));
    // The change notice waits in this thread's queue; dispatching it here runs the calendar
    // handler before the test looks at the wake-up.
    platform::Msg msg;
    while (platform::PeekMessage(msg, platform::Hwnd::None, 0, 0, platform::PeekRemove::Yes)) {
      platform::DispatchMessage(msg);
    }
  }

  test::TestDevice m_device;
  BackgroundWindow m_window;
};

TEST_F(CalendarChangeTest, GivenANewAppointmentWeShouldWakeAtItsStartUnlessTheLockHolds) {
  AddAppointmentIn(3);
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 10:04:05");

  // This appointment starts at 08:04:09, before the pending wake-up, so working out the schedule
  // again would move the request if the lock did not hold it.
  test::SetGlobal(keys::kSwitchOption, u"10");
  AddAppointmentIn(1);
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 10:04:05") << "the lock screen owns the request";

  // With the lock option lifted, the cleared calendar flag is what keeps the earlier appointments
  // from moving the request.
  test::SetGlobal(keys::kSwitchOption, u"1");
  m_window.HandleMessage(m_window.window(), KIVM_WATCHCALENDAR_OFF, 0, 0);
  AddAppointmentIn(2);
  EXPECT_EQ(PendingWakeUp(), "2026-03-05 10:04:05") << "calendar watching off";
}

}  // namespace
}  // namespace kiv
