// kivdevice calendar and contacts, run as a separate process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/test_device.h"

namespace emulator::cli {
namespace {

using kiv::test::CommandResult;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// GoogleTest builds a new fixture object for each test, and m_device with it, so ids start again
// at 1 and no test sees what another one stored.
class StoreCommandsTest : public ::testing::Test {
 protected:
  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }
  // A failing command prints one line that names the problem.
  void ExpectError(const std::vector<std::string>& args, std::string_view part) const {
    CommandResult result = Kivdevice(args);
    EXPECT_NE(result.exitCode, 0) << part;
    // The pattern must match the whole of stderr: the prefix, some text and a single newline at
    // the end. A second line of output fails it as much as a missing one.
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n")) << part;
    EXPECT_THAT(result.err, HasSubstr(part));
    // Output belongs on stdout only when the command succeeds, so a partial listing or an id
    // printed before the failure counts as an error too.
    EXPECT_EQ(result.out, "");
  }

  kiv::test::TestDevice m_device;
};

// Given appointments added with every option, list should show them one a
// line, and rm should take one away.
TEST_F(StoreCommandsTest, CalendarAddListRemove) {
  CommandResult first =
      Kivdevice({"calendar", "add", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:30",
                 "--categories", "Work, Personal", "--subject", "Review"});
  // An assertion that ends the test, since the list and rm checks below rely on this appointment
  // having id 1.
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "1\n");
  // The opposite choices from the first: a whole day from midnight to midnight, a repeat with its
  // end, and no categories or subject, which list then shows as empty quotes.
  CommandResult second =
      Kivdevice({"calendar", "add", "--start", "2026-12-17 00:00", "--end", "2026-12-18 00:00",
                 "--busy", "0", "--allday", "--repeat", "weekly", "--until", "2027-01-31"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, "2\n");
  // Compared as one exact string, which fixes the order of the fields, the quoting and the order
  // of the lines. The first add gave no --busy, so "busy 2" here is the default; likewise "allday
  // no" and "repeat none".
  EXPECT_EQ(Kivdevice({"calendar", "list"}).out,
            "1 2026-12-16 10:00 2026-12-16 11:30 busy 2 allday no categories \"Work, Personal\" "
            "repeat none subject \"Review\"\n"
            "2 2026-12-17 00:00 2026-12-18 00:00 busy 0 allday yes categories \"\" "
            "repeat weekly until 2027-01-31 subject \"\"\n");
  EXPECT_EQ(Kivdevice({"calendar", "rm", "1"}).exitCode, 0);
  // The regex has to cover the whole output, so one line is left and it still starts with 2:
  // removing an appointment does not renumber the others.
  EXPECT_THAT(Kivdevice({"calendar", "list"}).out, MatchesRegex("2 [^\n]+\n"));
  ExpectError({"calendar", "rm", "1"}, "no appointment 1");
}

// Given bad words, calendar should say what is wrong and add nothing.
TEST_F(StoreCommandsTest, CalendarRejectsBadInput) {
  // The valid beginning shared by the add cases. The lambda copies it before appending, so each
  // case differs from the others in its tail alone and one bad word cannot leak into the next.
  const std::vector<std::string> start = {"calendar", "add", "--start", "2026-12-16 10:00"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = start;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  ExpectError(with({}), "needs --end");
  ExpectError(with({"--end", "2026-12-16 09:00"}), "--end lies before --start");
  // Right in shape but not a day that exists, so the parser has to check the calendar and not just
  // the digits.
  ExpectError(with({"--end", "2026-02-30 11:00"}), "is not a time");
  ExpectError(with({"--end", "tomorrow"}), "is not a time");
  // 4 and -1 lie just outside the two ends of the range. The message expected for -1 also shows
  // that it is read as the value of --busy, not as an option of its own.
  ExpectError(with({"--end", "2026-12-16 11:00", "--busy", "4"}), "busy status 0-3");
  ExpectError(with({"--end", "2026-12-16 11:00", "--busy", "-1"}), "busy status 0-3");
  ExpectError(with({"--end", "2026-12-16 11:00", "--colour", "red"}), "unknown option '--colour'");
  // The shared beginning already holds --start, so this one is the second, refused even though the
  // values are equal.
  ExpectError(with({"--end", "2026-12-16 11:00", "--start", "2026-12-16 10:00"}), "twice");
  ExpectError(with({"--end", "2026-12-16 11:00", "--subject"}), "needs a value");
  ExpectError(with({"--end", "2026-12-16 11:00", "--repeat", "monthly", "--until", "2027-01-01"}),
              "not daily or weekly");
  // --repeat and --until are only accepted together; this case and the next leave out one of them
  // each.
  ExpectError(with({"--end", "2026-12-16 11:00", "--repeat", "daily"}), "needs --until");
  ExpectError(with({"--end", "2026-12-16 11:00", "--until", "2027-01-01"}), "needs --repeat");
  // The last repeat day is one day before the day of --start, so the series would have no
  // appointment at all.
  ExpectError(with({"--end", "2026-12-16 11:00", "--repeat", "daily", "--until", "2026-12-15"}),
              "--until lies before");
  ExpectError(with({"--end", "2026-12-16 11:00", "--repeat", "daily", "--until", "1/1/2027"}),
              "is not a date");
  ExpectError({"calendar", "rm", "x"}, "not an appointment id");
  ExpectError({"calendar", "move"}, "usage");
  ExpectError({"calendar"}, "usage");
  // One look at the end covers all the cases above: had any of them stored an appointment before
  // failing, it would be listed here.
  EXPECT_EQ(Kivdevice({"calendar", "list"}).out, "");
}

// Given contacts with some numbers, list should show each with the numbers
// it has; bad words add nothing.
TEST_F(StoreCommandsTest, ContactsAddAndList) {
  CommandResult added = Kivdevice({"contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile",
                                   "0612345678", "--car", "+31201234567"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, "1\n");
  // With no first name and a space inside the number: list keeps the empty name as "" and prints
  // the number as given, without quotes.
  ASSERT_EQ(Kivdevice({"contacts", "add", "--last", "Office", "--business", "020 555"}).exitCode,
            0);
  EXPECT_EQ(Kivdevice({"contacts", "list"}).out,
            "1 \"Ann\" \"Lee\" mobile 0612345678 car +31201234567\n"
            "2 \"\" \"Office\" business 020 555\n");
  // A number alone does not make a contact; at least one of the two names is needed.
  ExpectError({"contacts", "add", "--mobile", "1"}, "needs --first or --last");
  ExpectError({"contacts", "add", "--first", "A", "--fax", "1"}, "unknown option '--fax'");
  ExpectError({"contacts", "remove"}, "usage");
  EXPECT_EQ(Kivdevice({"contacts", "list"}).out.find("fax"), std::string::npos);
}

}  // namespace
}  // namespace emulator::cli
