#include <gtest/gtest.h>

#include <vector>

#include "platform/calendar_db.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/peek_message.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

emulated::Appointment Dentist() {
  emulated::Appointment appointment;
  appointment.subject = u"Dentist";
  appointment.categories = u"Work";
  return appointment;
}

class CalendarDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = CreateWindow(WindowParams{u"Test", u"Watcher", 0, Hwnd::None, {}, {}});
  }
  void TearDown() override { DestroyWindow(m_window); }

  CeNotifyRequest Request(uint32_t param) const {
    return CeNotifyRequest{20, m_window, CEDB_EXNOTIFICATION, 0, param};
  }

  // The WM_DBNOTIFICATION messages waiting for this thread, as (wParam, lParam).
  std::vector<std::pair<WParam, LParam>> TakeNotifications() {
    std::vector<std::pair<WParam, LParam>> taken;
    Msg msg;
    while (PeekMessage(msg, Hwnd::None, WM_DBNOTIFICATION, WM_DBNOTIFICATION, PeekRemove::Yes)) {
      EXPECT_EQ(msg.hwnd, m_window);
      taken.emplace_back(msg.wParam, msg.lParam);
    }
    return taken;
  }

  kiv::test::TestDevice m_device;
  Hwnd m_window = Hwnd::None;
};

// Given names in different cases, only the calendar's database should open,
// and every attempt should be journaled.
TEST_F(CalendarDbTest, OnlyTheAppointmentsDatabaseOpens) {
  int64_t since = m_device.LastJournalSeq();
  EXPECT_TRUE(CeOpenDatabaseEx(u"appointments database", 0, 0, std::nullopt));
  EXPECT_FALSE(CeOpenDatabaseEx(u"Contacts Database", 0, 0, std::nullopt));
  EXPECT_EQ(m_device.JournalLines(since),
            (std::vector<std::string>{"CeOpenDatabaseEx \"appointments database\" 0 0x0",
                                      "CeOpenDatabaseEx \"Contacts Database\" 0 0x0"}));
}

// Given an open request, every change should be posted to its window with
// the request's parameter and the record's id; nothing once it is closed.
TEST_F(CalendarDbTest, ChangesReachTheWindowWhileTheRequestIsOpen) {
  std::optional<CeDatabase> database =
      CeOpenDatabaseEx(kAppointmentsDatabase, 0, CEDB_AUTOINCREMENT, Request(10));
  ASSERT_TRUE(database);
  std::optional<int64_t> oid = emulated::AddAppointment(Dentist());
  ASSERT_TRUE(oid);
  EXPECT_TRUE(emulated::DeleteAppointment(*oid));
  EXPECT_FALSE(emulated::DeleteAppointment(*oid));
  using Notice = std::pair<WParam, LParam>;
  EXPECT_EQ(TakeNotifications(), (std::vector<Notice>{{10, *oid}, {10, *oid}}));

  database.reset();
  ASSERT_TRUE(emulated::AddAppointment({}));
  EXPECT_EQ(TakeNotifications(), std::vector<Notice>{});
  EXPECT_EQ(emulated::CountCalendarRequests(), 0);
}

// Given an import of several appointments, all of them should be stored in
// their order and the watching window told once, with the last one's id.
TEST_F(CalendarDbTest, AnImportIsStoredWholeAndToldOnce) {
  std::optional<CeDatabase> database =
      CeOpenDatabaseEx(kAppointmentsDatabase, 0, CEDB_AUTOINCREMENT, Request(7));
  ASSERT_TRUE(database);
  std::vector<emulated::Appointment> imported(3, Dentist());
  imported[1].subject = u"Standup";
  imported[2].subject = u"Review";
  std::optional<int64_t> first = emulated::AddAppointments(imported);
  ASSERT_TRUE(first);
  std::optional<std::vector<emulated::StoredAppointment>> stored = emulated::ListAppointments();
  ASSERT_TRUE(stored);
  std::vector<std::u16string> subjects;
  for (const emulated::StoredAppointment& each : *stored) {
    subjects.push_back(each.appointment.subject);
  }
  EXPECT_EQ(subjects, (std::vector<std::u16string>{u"Dentist", u"Standup", u"Review"}));
  using Notice = std::pair<WParam, LParam>;
  EXPECT_EQ(TakeNotifications(), (std::vector<Notice>{{7, *first + 2}}));
  EXPECT_FALSE(emulated::AddAppointments({}));
}

// Given a database opened without a request, changes should tell nobody.
TEST_F(CalendarDbTest, WithoutARequestNobodyIsTold) {
  std::optional<CeDatabase> database = CeOpenDatabaseEx(kAppointmentsDatabase, 0, 0, std::nullopt);
  ASSERT_TRUE(database);
  ASSERT_TRUE(emulated::AddAppointment({}));
  EXPECT_TRUE(TakeNotifications().empty());
  EXPECT_EQ(emulated::CountCalendarRequests(), 0);
}

}  // namespace
}  // namespace platform
