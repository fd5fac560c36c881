// A person's own calendar and address book brought onto the device.
#include <fstream>
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

// As a common calendar program exports it: its own zone, a weekly series
// with a cancelled and a moved occurrence, a free all-day event, and
// folded lines.
constexpr const char* kExport =
    "BEGIN:VCALENDAR\r\n"
    "PRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
    "VERSION:2.0\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n"
    "X-WR-CALNAME:ann@example.com\r\nX-WR-TIMEZONE:Europe/Berlin\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;TZID=Europe/Berlin:20261116T100000\r\nDTEND;TZID=Europe/Berlin:20261116T110000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nEXDATE;TZID=Europe/Berlin:20261216T100000\r\n"
    "DTSTAMP:20261201T090000Z\r\nUID:standup@google.com\r\nCATEGORIES:Work\r\n"
    "DESCRIPTION:Daily sync of the team\\, with a description long enough to be f\r\n"
    " olded by the exporter.\r\n"
    "SEQUENCE:0\r\nSTATUS:CONFIRMED\r\nSUMMARY:Team meeting\r\nTRANSP:OPAQUE\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-P0DT0H10M0S\r\n"
    "END:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;TZID=Europe/Berlin:20261218T140000\r\nDTEND;TZID=Europe/Berlin:20261218T150000\r\n"
    "DTSTAMP:20261201T090000Z\r\nUID:standup@google.com\r\n"
    "RECURRENCE-ID;TZID=Europe/Berlin:20261221T100000\r\nCATEGORIES:Work\r\n"
    "SUMMARY:Team meeting (moved)\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261217\r\nDTEND;VALUE=DATE:20261218\r\n"
    "UID:holiday@google.com\r\nSUMMARY:Day off\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

class CalendarImport : public Scenario {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);  // the device's zone, for kivdevice and the programs
    Ok({"clock", "set", "2026-12-14 07:00:00"});  // a Monday
    ASSERT_EQ(m_device.Run("KivTools"), 0);
  }
  void TearDown() override {
    Scenario::TearDown();
    ::unsetenv("TZ");
  }
  std::string Import(const std::string& verb, const std::string& name, const std::string& text) {
    std::filesystem::path file = m_device.root().parent_path() / name;
    std::ofstream(file, std::ios::binary) << text;
    CommandResult result = Kivdevice({verb, "import", file.string()});
    return result.exitCode == 0 ? result.out
                                : "exit " + std::to_string(result.exitCode) + ": " + result.err;
  }
};

// Given a calendar rule for busy Work appointments, the preview should
// switch at each occurrence the export holds in the device's time (one hour
// behind Berlin), skip the excluded one, and follow the moved one.
TEST_F(CalendarImport, AnExportedCalendarDrivesTheCalendarSwitches) {
  ASSERT_EQ(Import("calendar", "export.ics", kExport),
            "added 123 appointments from 3 events (occurrences from 2026-11-13 to 2028-01-18)\n");
  EXPECT_EQ(Ok({"calendar", "occurrences", "--from", "2026-12-14", "--to", "2026-12-21"}),
            "2026-12-14 09:00  2026-12-14 10:00  busy 2  Work  Team meeting\n"
            "2026-12-17 00:00  2026-12-18 00:00  busy 0    Day off\n"
            "2026-12-18 13:00  2026-12-18 14:00  busy 2  Work  Team meeting (moved)\n");
  SetValue(3, "Calendar Rule", "1:2:Work/");
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(Ok({"preview", "--days", "6"}),
            "2026-12-14 09:00:05  Normal -> Mute  (calendar start)\n"
            "2026-12-14 10:00:05  Mute -> Normal  (calendar end)\n"
            "2026-12-18 13:00:05  Normal -> Mute  (calendar start)\n"
            "2026-12-18 14:00:05  Mute -> Normal  (calendar end)\n");
}

// Given files that cannot be imported whole, the import should say why in
// one line and leave the store as it was.
TEST_F(CalendarImport, ABadFileImportsNothing) {
  std::string cut(kExport, std::string(kExport).find("BEGIN:VALARM"));
  EXPECT_EQ(Import("calendar", "cut.ics", cut),
            "exit 1: kivdevice: " + (m_device.root().parent_path() / "cut.ics").string() +
                ": the file is truncated: BEGIN:VEVENT on line 26 is never closed\n");
  EXPECT_EQ(Ok({"calendar", "list"}), "");
}

// Given an address book of two versions, every named card should become a
// contact with its numbers; a cut-off file should add none.
TEST_F(CalendarImport, AnAddressBookBecomesTheDevicesContacts) {
  const std::string book =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;CELL:0612345678\r\n"
      "TEL;HOME:0201234567\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Berg\r\nN:Berg;Bo;;;\r\n"
      "TEL;TYPE=\"work,voice\":+46 8 555 01\r\nEND:VCARD\r\n";
  EXPECT_EQ(Import("contacts", "cut.vcf", book.substr(0, book.size() - 20)),
            "exit 1: kivdevice: " + (m_device.root().parent_path() / "cut.vcf").string() +
                ": the file is truncated: the card that begins on line 7 has no END:VCARD\n");
  EXPECT_EQ(Import("contacts", "book.vcf", book), "added 2 contacts from 2 cards\n");
  EXPECT_EQ(Ok({"contacts", "list"}),
            "1 \"Ann\" \"Lee\" home 0201234567 mobile 0612345678\n"
            "2 \"Bo\" \"Berg\" business +46 8 555 01\n");
}

}  // namespace
}  // namespace kiv::test
