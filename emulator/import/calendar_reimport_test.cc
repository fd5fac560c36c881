// A calendar file imported again: its events replace themselves (by UID)
// instead of coming twice, and what came from one file can go again.
#include <gtest/gtest.h>

#include <string>

#include "emulator/import/calendar_import.h"
#include "platform/emulated/pim/calendar_store.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace em = platform::emulated;

// Gives five appointments: four weekly ones under the standup UID and a single review. The summary
// changes the weekly event's title but neither UID, so two calls with different summaries stand
// for an edited file.
std::string Calendar(const std::string& summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
         "BEGIN:VEVENT\r\nUID:standup@example.com\r\nDTSTART:20261221T100000\r\n"
         "DTEND:20261221T103000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:" +
         summary +
         "\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:review@example.com\r\nDTSTART:20261222T140000\r\n"
         "DTEND:20261222T150000\r\nSUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A list that cannot be read counts as 0, which the comparisons with "before + 5" would show as a
// failure.
size_t Stored() {
  return em::ListAppointments().value_or(std::vector<em::StoredAppointment>{}).size();
}

class CalendarReimportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the device's date a few days ahead of the first event, so the outcome does not hang on
    // the day the test runs. A failed ASSERT here keeps the test body from running.
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  }
  kiv::test::TestDevice m_device;
};

TEST_F(CalendarReimportTest, GivenTheSameFileAgainItsEventsShouldBeReplacedNotDoubled) {
  // The checks count from here, so appointments already on the device do not matter.
  const size_t before = Stored();
  CalendarImport first = ImportCalendar(Calendar("Standup"), u"team.ics");
  EXPECT_EQ(first.replacedEvents, 0);
  // Stops the test if the first import went wrong, as the replacement below would then prove
  // nothing.
  ASSERT_EQ(Stored(), before + 5);

  CalendarImport again = ImportCalendar(Calendar("Stand-up"), u"team.ics");

  EXPECT_EQ(Stored(), before + 5);
  // Events and appointments are counted apart: two UIDs are replaced, and 4 + 1 appointments go.
  EXPECT_EQ(again.replacedEvents, 2);
  EXPECT_EQ(again.removed, 5);
  EXPECT_NE(FormatImport(again).find("; 2 events already here replaced (5 appointments removed)"),
            std::string::npos)
      << FormatImport(again);
  const std::vector<em::StoredAppointment> list =
      em::ListAppointments().value_or(std::vector<em::StoredAppointment>{});
  for (const em::StoredAppointment& stored : list) {
    EXPECT_NE(stored.appointment.subject, u"Standup");
    // Appointments without a UID are let through, since they need not come from a file.
    EXPECT_TRUE(stored.appointment.uid.empty() || stored.appointment.source == u"team.ics");
  }
}

TEST_F(CalendarReimportTest, GivenAFileNameOrAnEventItsAppointmentsShouldGoAndNoOthers) {
  const size_t before = Stored();
  ImportCalendar(Calendar("Standup"), u"team.ics");

  // Takes the four weekly occurrences of one UID and leaves the review, hence "before + 1".
  EXPECT_EQ(DeleteImportedEvent(u"standup@example.com"), 4);
  EXPECT_EQ(Stored(), before + 1);
  EXPECT_EQ(DeleteImportedFile(u"other.ics"), 0);
  // Gives 1 and not 5, because the weekly appointments of this file have already gone.
  EXPECT_EQ(DeleteImportedFile(u"team.ics"), 1);
  EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace emulator
