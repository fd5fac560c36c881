/*
 * Tests the automation date conversions, the short date text and the Pocket Outlook objects
 * against an emulated device. The store tests add records through the emulated store's own
 * functions and read them back the way a program would: create the application, log on, take a
 * folder, then its items. Results are compared as text lines of subject and start, so one
 * comparison covers both selection and order. Because a folder is a snapshot, records have to be
 * added before the items are fetched.
 */
#include "platform/pocket_outlook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/calendar_db.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/pim/poom_restriction.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

// A text that does not parse marks the test as failed but lets it run on with a default time.
SystemTime At(std::string_view text) {
  std::optional<SystemTime> time = emulated::ParseDeviceTime(text);
  EXPECT_TRUE(time) << text;
  return time.value_or(SystemTime{});
}

// Goes back through OleDateToSystemTime, so comparing the text checks that conversion too. A date
// it refuses shows as "none".
std::string Text(OleDate date) {
  std::optional<SystemTime> time = OleDateToSystemTime(date);
  return time ? emulated::FormatDeviceTime(SystemTimeToFileTime(*time)) : "none";
}

// Given local times, automation dates should count days from 1899-12-30
// with the time of day as the fraction, and convert back exactly.
TEST(OleDateTest, DaysSinceTheEpochBothWays) {
  EXPECT_EQ(SystemTimeToOleDate(At("1899-12-30 00:00:00")), 0.0);
  // These values are exact in binary, so plain equality works: 18:00 is 0.75 after day 2, and
  // 06:00 on the day before the epoch is -1 with 0.25 counted away from zero.
  EXPECT_EQ(SystemTimeToOleDate(At("1900-01-01 18:00:00")), 2.75);
  EXPECT_EQ(SystemTimeToOleDate(At("1899-12-29 06:00:00")), -1.25);
  EXPECT_EQ(SystemTimeToOleDate(At("2026-12-16 00:00:00")), 46372.0);
  // 09:30:00 and 23:59:59 have no exact binary fraction and come back right only through the
  // rounding to milliseconds. 1601-01-01 is the lowest date accepted, -109205.
  for (std::string_view time : {"2026-12-16 09:30:00", "1899-12-29 06:00:00", "1601-01-01 00:00:00",
                                "2099-02-28 23:59:59"}) {
    EXPECT_EQ(Text(SystemTimeToOleDate(At(time))), time);
  }
  // One value below the range, one above it, and NaN, which no range comparison would catch.
  EXPECT_FALSE(OleDateToSystemTime(-200000.0));
  EXPECT_FALSE(OleDateToSystemTime(1e12));
  EXPECT_FALSE(OleDateToSystemTime(std::nan("")));
}

// Given a day, the short date format should be "M/d/yyyy", and the store
// should read it back.
TEST(ShortDateTest, FormatsAndReadsMonthDayYear) {
  EXPECT_EQ(FormatShortDate(At("2026-01-05 13:00:00")), u"1/5/2026");
  EXPECT_EQ(FormatShortDate(At("2026-12-16 00:00:00")), u"12/16/2026");
  EXPECT_EQ(emulated::ParseShortDate(u"12/16/2026"), 46372.0);
  // 18:00 is three quarters of a day, hence .75 on top of the day number.
  EXPECT_EQ(emulated::ParseShortDate(u"12/16/2026 18:00"), 46372.75);
  // Among these are a day and a month that do not exist, a date without a year, an hour past 23
  // and a time without minutes.
  for (std::u16string_view bad : {u"2/30/2026", u"13/1/2026", u"12/16", u"12/16/2026 25:00",
                                  u"12/16/2026 9", u"a/b/c", u""}) {
    EXPECT_FALSE(emulated::ParseShortDate(bad)) << std::string(bad.begin(), bad.end());
  }
}

class PocketOutlookTest : public ::testing::Test {
 protected:
  // Gives 0 when the store refuses the appointment. The tests here ignore the result, so a failed
  // add shows up as a missing item in a count or listing.
  static int64_t Add(std::string_view start, std::string_view end, std::u16string subject,
                     emulated::Repeat repeat = emulated::Repeat::None,
                     std::string_view until = "") {
    emulated::Appointment appointment;
    appointment.subject = std::move(subject);
    appointment.start = SystemTimeToFileTime(At(start));
    appointment.end = SystemTimeToFileTime(At(end));
    appointment.repeat = repeat;
    if (!until.empty()) {
      appointment.repeatUntil = SystemTimeToFileTime(At(until));
    }
    return emulated::AddAppointment(appointment).value_or(0);
  }

  // Each call logs on afresh and takes a new snapshot. The application and folder end with this
  // function, while the items stay usable because they work on records in memory.
  static std::optional<PoomItems> CalendarItems() {
    std::optional<PoomApplication> app = PoomApplication::Create();
    if (!app || !app->Logon()) {
      return std::nullopt;
    }
    std::optional<PoomFolder> folder = app->GetDefaultFolder(OutlookFolder::Calendar);
    return folder ? folder->Items() : std::nullopt;
  }

  // Subject and start of every item, in collection order.
  static std::vector<std::string> Listing(PoomItems& items) {
    std::vector<std::string> lines;
    for (int i = 1; i <= items.Count().value_or(0); ++i) {
      std::optional<PoomAppointment> appointment = items.Item(i)->QueryAppointment();
      std::u16string subject = appointment->Subject().value_or(u"?");
      // The first 16 characters are the date with hours and minutes; the seconds are cut off.
      lines.push_back(std::string(subject.begin(), subject.end()) + " " +
                      Text(appointment->Start().value_or(0)).substr(0, 16));
    }
    return lines;
  }

  // GoogleTest builds a new fixture object for each test, so each has its own device. The exact
  // counts below rely on the store holding only what the test added.
  kiv::test::TestDevice m_device;
};

// Given a daily and a weekly series, expansion should give one item per
// occurrence up to the until day, and only while asked for.
TEST_F(PocketOutlookTest, SeriesExpandIntoOccurrences) {
  Add("2026-12-14 09:00", "2026-12-14 09:30", u"Daily", emulated::Repeat::Daily,
      "2026-12-16 00:00");
  // The until day is given as midnight, yet the occurrence at 18:00 on the 15th is expected, as
  // only the day counts. That makes three: the 1st, 8th and 15th.
  Add("2026-12-01 18:00", "2026-12-01 19:00", u"Weekly", emulated::Repeat::Weekly,
      "2026-12-15 00:00");
  std::optional<PoomItems> items = CalendarItems();
  ASSERT_TRUE(items);
  // Recurrences were not asked for, so each series counts as one item.
  EXPECT_EQ(items->Count(), 2);

  items = CalendarItems();
  // Has to come before Sort, which expands and then orders. Switched on later, the occurrences
  // would stand grouped by series.
  ASSERT_TRUE(items->SetIncludeRecurrences(true));
  ASSERT_TRUE(items->Sort(u"[Start]", SortOrder::Ascending));
  EXPECT_EQ(Listing(*items),
            (std::vector<std::string>{"Weekly 2026-12-01 18:00", "Weekly 2026-12-08 18:00",
                                      "Daily 2026-12-14 09:00", "Daily 2026-12-15 09:00",
                                      "Weekly 2026-12-15 18:00", "Daily 2026-12-16 09:00"}));
  std::optional<PoomAppointment> last = items->Item(6)->QueryAppointment();
  // The end moves with the start: two days after 14 December 09:30.
  EXPECT_EQ(Text(*last->End()), "2026-12-16 09:30:00");
}

// Given the restriction texts the programs use, the store should select by
// start and end, sort as asked, and count items from 1.
TEST_F(PocketOutlookTest, RestrictSortAndIndex) {
  // Day 46372 is 16 December 00:00. This one starts before it and ends after it, so it tells a
  // test on the start from a test on the end.
  Add("2026-12-15 22:00", "2026-12-16 07:00", u"Night");
  Add("2026-12-16 12:00", "2026-12-16 13:00", u"Lunch");
  Add("2026-12-15 08:00", "2026-12-15 09:00", u"Yesterday");
  Add("2026-12-16 08:00", "2026-12-16 17:00", u"Work");
  std::optional<PoomItems> items = CalendarItems();
  ASSERT_TRUE(items);

  // Night passes the end condition but fails the start condition, and Yesterday fails both. Lunch
  // was added before Work, so the expected order also shows that Sort did something.
  std::optional<PoomItems> today =
      items->Restrict(u"[Start] >= \"<46372.00\" AND [End] >= \"<46372.00\"");
  ASSERT_TRUE(today);
  ASSERT_TRUE(today->Sort(u"[Start]", SortOrder::Ascending));
  EXPECT_EQ(Listing(*today),
            (std::vector<std::string>{"Work 2026-12-16 08:00", "Lunch 2026-12-16 12:00"}));

  // Restricts the same collection again: the first Restrict returned a new one and left this one
  // whole, so Night is still there. By end, descending, the order is 17:00, 13:00, 07:00.
  std::optional<PoomItems> notEnded = items->Restrict(u"[End] >= \"<46372.00\"");
  ASSERT_TRUE(notEnded && notEnded->Sort(u"[End]", SortOrder::Descending));
  EXPECT_EQ(Listing(*notEnded),
            (std::vector<std::string>{"Work 2026-12-16 08:00", "Lunch 2026-12-16 12:00",
                                      "Night 2026-12-15 22:00"}));

  // The operator may touch the quote, and a short date means its midnight, so this selects the
  // same two items as day 46372.
  std::optional<PoomItems> byShortDate = items->Restrict(u"[Start] >=\"12/16/2026\"");
  ASSERT_TRUE(byShortDate);
  EXPECT_EQ(byShortDate->Count(), 2);
  // With two items the valid indexes are 1 and 2; both neighbours have to give none.
  EXPECT_FALSE(byShortDate->Item(0));
  EXPECT_TRUE(byShortDate->Item(2));
  EXPECT_FALSE(byShortDate->Item(3));
  std::optional<PoomItems> exact = items->Restrict(u"[Subject] = \"Lunch\"");
  ASSERT_TRUE(exact);
  EXPECT_EQ(Listing(*exact), std::vector<std::string>{"Lunch 2026-12-16 12:00"});
}

// Given texts the store does not understand, Restrict and Sort should fail
// rather than select something.
TEST_F(PocketOutlookTest, UnknownRestrictionsFail) {
  Add("2026-12-16 12:00", "2026-12-16 13:00", u"Lunch");
  std::optional<PoomItems> items = CalendarItems();
  ASSERT_TRUE(items);
  // Each text breaks one thing, such as a missing comparison, an unquoted value, an unknown
  // property, OR, a misspelt operator, a dangling AND or an unclosed quote.
  for (std::u16string_view text :
       {u"", u"[Start]", u"[Start] >= 46372", u"[Start] >= \"tomorrow\"", u"[Location] = \"x\"",
        u"[Start] >= \"12/16/2026\" OR [End] >= \"12/16/2026\"", u"[Start] => \"12/16/2026\"",
        u"[Start] >= \"12/16/2026\" AND", u"[Start] >= \"12/16/2026", u"[Start] >= \"<\""}) {
    EXPECT_FALSE(items->Restrict(text)) << std::string(text.begin(), text.end());
  }
  // A subject can be used in a restriction but not as a sort key; only start and end can.
  EXPECT_FALSE(items->Sort(u"[Subject]", SortOrder::Ascending));
}

// Given contacts, the contacts folder should hand them out as contacts
// only, with every number.
TEST_F(PocketOutlookTest, ContactsFolder) {
  emulated::Contact contact;
  contact.firstName = u"Ann";
  contact.lastName = u"Lee";
  contact.mobileNumber = u"0612345678";
  contact.carNumber = u"0201234567";
  ASSERT_TRUE(emulated::AddContact(contact));
  std::optional<PoomApplication> app = PoomApplication::Create();
  ASSERT_TRUE(app && app->Logon());
  std::optional<PoomItems> items = app->GetDefaultFolder(OutlookFolder::Contacts)->Items();
  ASSERT_EQ(items->Count(), 1);
  std::optional<PoomItem> item = items->Item(1);
  // An item answers to exactly one of the two queries, which is how a program tells a contact from
  // an appointment.
  EXPECT_FALSE(item->QueryAppointment());
  std::optional<PoomContact> read = item->QueryContact();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->FirstName(), u"Ann");
  EXPECT_EQ(read->LastName(), u"Lee");
  EXPECT_EQ(read->HomeTelephoneNumber(), u"");
  EXPECT_EQ(read->MobileTelephoneNumber(), u"0612345678");
  EXPECT_EQ(read->CarTelephoneNumber(), u"0201234567");
  app->Logoff();
  // Folders are refused after Logoff, although the same call worked before it.
  EXPECT_FALSE(app->GetDefaultFolder(OutlookFolder::Contacts));
}

// Given a device without the store, the application object should not be
// created and the appointments database should not open.
TEST(PocketOutlookMissingTest, NothingOpens) {
  // A plain TEST, because the fixture would construct its own device without this name.
  kiv::test::TestDevice device("nocalendar");
  // Checks the premise first: the two refusals below mean something only if the store is really
  // absent.
  EXPECT_FALSE(emulated::PocketOutlookAvailable());
  EXPECT_FALSE(PoomApplication::Create());
  EXPECT_FALSE(CeOpenDatabaseEx(kAppointmentsDatabase, 0, 0, std::nullopt));
}

}  // namespace
}  // namespace platform
