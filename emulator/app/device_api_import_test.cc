// The page's imports of a calendar and an address book, through the web
// screen's server as the page sends them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "emulator/app/device_api.h"
#include "emulator/web/web_screen.h"
#include "platform/emulated/pim/calendar_store.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

using kiv::test::TestDevice;
using nlohmann::json;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// A weekly series (its third occurrence beyond the next 14 days), a single
// event before it and a cancelled one, in the device's own time.
constexpr const char* kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
    "BEGIN:VEVENT\r\nUID:standup@example.com\r\nDTSTART:20261215T100000\r\n"
    "DTEND:20261215T110000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nCATEGORIES:Work\r\n"
    "SUMMARY:Standup\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:early@example.com\r\nDTSTART:20261214T090000\r\n"
    "DTEND:20261214T093000\r\nTRANSP:TRANSPARENT\r\nSUMMARY:Early\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:gone@example.com\r\nSTATUS:CANCELLED\r\nDTSTART:20261216T100000\r\n"
    "SUMMARY:Gone\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

constexpr const char* kAddressBook =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nTEL;TYPE=CELL:0612345678\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo\r\nTEL;TYPE=WORK:0201\r\nTEL;TYPE=FAX:0202\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:0303\r\nEND:VCARD\r\n";

// A device whose web screen serves the device's routes on a free port.
class DeviceApiImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestDevice::FreezeClock(*TestDevice::ParseTime("2026-12-14 07:00:00")));
    web::WebScreenOptions options;
    options.address = {"127.0.0.1", 0};
    options.token = kToken;
    options.dataFolder = m_device.root() / "fs";
    options.routes = DeviceApiRoutes({m_device.root(), KIV_BIN_DIR});
    options.limits.maxBodyBytes = web::kMaxRequestBody;
    m_screen = std::make_unique<web::WebScreen>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_screen->Start(error)) << error;
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_screen->port());
    m_client->set_read_timeout(60, 0);
    m_client->set_write_timeout(60, 0);
  }

  // Status and JSON answer of an upload.
  std::pair<int, json> Upload(const std::string& path, const std::string& bytes,
                              httplib::Headers headers = {{"X-Kiv-Token", kToken}}) {
    httplib::Result got = m_client->Post(path, headers, bytes, "application/octet-stream");
    if (!got) {
      return {-1, json()};
    }
    return {got->status, json::parse(got->body, nullptr, false)};
  }

  json Get(const std::string& path) {
    httplib::Result got = m_client->Get(path, {{"X-Kiv-Token", kToken}});
    return got ? json::parse(got->body, nullptr, false) : json();
  }

  static size_t Appointments() {
    return platform::emulated::ListAppointments()
        .value_or(std::vector<platform::emulated::StoredAppointment>{})
        .size();
  }
  static size_t Contacts() {
    return platform::emulated::ListContacts()
        .value_or(std::vector<platform::emulated::StoredContact>{})
        .size();
  }

  TestDevice m_device;
  std::unique_ptr<web::WebScreen> m_screen;
  std::unique_ptr<httplib::Client> m_client;
};

// Given a calendar and an address book from the page, we should import them
// with their result lines, and list the next 14 days' occurrences from the
// device's clock in start order.
TEST_F(DeviceApiImportTest, ImportsUploadedFilesAndListsTheComingOccurrences) {
  auto [status, result] = Upload("/api/calendar/import", kCalendar);
  ASSERT_EQ(status, 200) << result;
  EXPECT_EQ(result["message"],
            "added 4 appointments from 2 events (occurrences from 2026-11-13 to 2028-01-18); "
            "skipped 1 event: 1 cancelled");
  EXPECT_EQ(result["added"], 4);
  EXPECT_EQ(Appointments(), 4u);

  json coming = Get("/api/occurrences");
  EXPECT_EQ(coming["from"], "2026-12-14 07:00");
  EXPECT_EQ(coming["to"], "2026-12-28 07:00");
  std::vector<std::string> rows;
  for (const json& o : coming["occurrences"]) {
    rows.push_back(o["start"].get<std::string>() + " " + o["end"].get<std::string>() + " " +
                   std::to_string(o["busy"].get<int>()) + " " + o["categories"].get<std::string>() +
                   " " + o["subject"].get<std::string>());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"2026-12-14 09:00 2026-12-14 09:30 0  Early",
                                            "2026-12-15 10:00 2026-12-15 11:00 2 Work Standup",
                                            "2026-12-22 10:00 2026-12-22 11:00 2 Work Standup"}));
  EXPECT_EQ(Get("/api/occurrences?days=1")["occurrences"].size(), 1u);
  EXPECT_EQ(Get("/api/occurrences?days=0")["error"], "days: 1 to 366");

  auto [cardStatus, cards] = Upload("/api/contacts/import", kAddressBook);
  ASSERT_EQ(cardStatus, 200) << cards;
  EXPECT_EQ(cards["message"],
            "added 2 contacts from 3 cards; skipped 1 card without any name; "
            "1 fax or pager number left out");
  json contacts = Get("/api/contacts");
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[0]["last"], "Lee");
  EXPECT_EQ(contacts[0]["mobile"], "0612345678");
  EXPECT_EQ(contacts[1]["first"], "Bo");
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

struct RefusedUpload {
  const char* what;
  const char* path;
  std::string bytes;
  httplib::Headers headers;
  int status;
  std::string error;
};

// Given files that are no calendar or address book, a calendar cut short
// after a good event, a body beyond the cap and requests without the token
// or from another page, we should refuse each with its one-line error and
// import nothing at all; a good file is imported after them.
TEST_F(DeviceApiImportTest, RefusesBadOversizedAndForeignUploadsWholly) {
  const httplib::Headers page = {{"X-Kiv-Token", kToken}};
  std::string calendar = kCalendar;
  const RefusedUpload cases[] = {
      {"no calendar", "/api/calendar/import", "hello", page, 400, ""},
      {"cut short", "/api/calendar/import",
       calendar.substr(0, calendar.find("BEGIN:VEVENT\r\nUID:g")), page, 400, ""},
      {"no address book", "/api/contacts/import", "hello", page, 400, ""},
      // Freeing it took the process down, the daemon's own before imports
      // ran in a process of their own.
      {"components 300 000 deep", "/api/calendar/import",
       "BEGIN:VCALENDAR\r\n" + Repeat("BEGIN:X\r\n", 300'000) + Repeat("END:X\r\n", 300'000) +
           "END:VCALENDAR\r\n",
       page, 400, "line 9: components nested deeper than 8"},
      {"oversized calendar", "/api/calendar/import", std::string(kMaxUploadBytes + 1, ' '), page,
       413, "the body has 16000001 bytes; at most 16000000 are taken"},
      {"oversized address book", "/api/contacts/import", std::string(kMaxUploadBytes + 1, ' '),
       page, 413, "the body has 16000001 bytes; at most 16000000 are taken"},
      {"no token", "/api/calendar/import", calendar, {}, 403, "wrong or missing token"},
      {"no token, large",
       "/api/contacts/import",
       kAddressBook + std::string(1 << 20, '\n'),
       {},
       403,
       "wrong or missing token"},
      {"other page",
       "/api/contacts/import",
       kAddressBook,
       {{"X-Kiv-Token", kToken}, {"Origin", "http://evil.example"}},
       403,
       "wrong Origin"},
  };
  for (const RefusedUpload& c : cases) {
    auto [status, answer] = Upload(c.path, c.bytes, c.headers);
    EXPECT_EQ(status, c.status) << c.what << ": " << answer;
    std::string error = answer.value("error", "");
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error) << c.what;
    }
  }
  EXPECT_EQ(Appointments(), 0u);
  EXPECT_EQ(Contacts(), 0u);
  EXPECT_EQ(Upload("/api/calendar/import", kCalendar).first, 200);
  EXPECT_EQ(Upload("/api/contacts/import", kAddressBook).first, 200);
  EXPECT_EQ(Appointments(), 4u);
  EXPECT_EQ(Contacts(), 2u);
}

}  // namespace
}  // namespace emulator
