// The call log read from the journal of a device whose background window
// answers calls as a person has set it up.
#include "emulator/explain/call_log.h"

#include <gtest/gtest.h>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/file.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

constexpr std::u16string_view kFolder = u"\\Program Files\\Kivanta";

// A failing ASSERT leaves this helper only, not the test that called it; the test is marked as
// failed but goes on.
void SetModeValue(std::u16string_view mode, std::u16string_view key, std::u16string_view value) {
  kiv::ConfigFile file;
  ASSERT_TRUE(file.Open(kiv::ModeFilePathIn(kFolder, mode), kiv::ConfigFile::Access::Change));
  file.SetValue(key, value);
  ASSERT_TRUE(file.Save());
}

class CallLogTest : public ::testing::Test {
 protected:
  // The contact's number is stored with blanks while the calls come in without them, so a contact
  // found in the log also shows that the two forms match.
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
    ASSERT_EQ(m_device
                  .Kivdevice({"contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile",
                              "06 1234 5678"})
                  .exitCode,
              0);
    // Normal: the phone's radio on; its background window watches calls.
    ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  }
  // GoogleTest runs this after a failed test too, so the power-off happens while m_device still
  // exists.
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  // The last call once it has ended.
  CallRecord EndedCall() {
    // The background window acts in its own time, so the log is read again until its last call has
    // an end. The vector lives outside the lambda to keep the final reading, and the check on
    // return avoids back() on an empty one if no call ever appeared.
    std::vector<CallRecord> calls;
    EXPECT_TRUE(kiv::test::Eventually([&] {
      calls = ReadCallLog();
      return !calls.empty() && calls.back().endedAt != 0;
    })) << testing::PrintToString(m_device.JournalLines(m_device.LastJournalSeq() - 20));
    return calls.empty() ? CallRecord{} : calls.back();
  }

  kiv::test::TestDevice m_device;
};

TEST_F(CallLogTest, GivenTheFilterTurnsTheCallerAwayTheLogShouldNameTheListThatDecided) {
  // The values and the number list are written before SetMode 2, so they are in place when the
  // mode takes effect. BlockAcceptCall of 2 is the case that FilterList words as the blocked list.
  SetModeValue(u"2", u"EnableTransfer", u"1");
  SetModeValue(u"2", u"BlockAcceptCall", u"2");
  ASSERT_TRUE(platform::SaveTextFile(
      u"\\Program Files\\Kivanta\\KivCallFilter\\KivList2.txt",
      u"Call Numbers List\n\n\t<ContactsList : Ann/>\n\t<NumbersList : 06 1234 5678/>\n"
      u"\t<ConvertedNumbersList : 0612345678/>\n"));
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);

  ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0);

  // No hang-up is sent by the test: the call can end only through the device's own answer to it,
  // which is what the outcome below checks.
  CallRecord call = EndedCall();
  EXPECT_EQ(call.number, "0612345678");
  EXPECT_EQ(call.contact, "Ann Lee");
  EXPECT_EQ(call.outcome, "hung up by the call filter");
  EXPECT_EQ(call.decidedBy, "Quiet's blocked numbers list (KivCallFilter\\KivList2.txt)");
}

TEST_F(CallLogTest, GivenNoFilterAWithheldCallThatIsHungUpShouldShowAsRangAndEnded) {
  // The empty word stands for a withheld number. It still counts as an argument, so the command
  // has its two words.
  ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", ""}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "ring"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "hangup"}).exitCode, 0);

  CallRecord call = EndedCall();
  EXPECT_EQ(call.number, "");
  EXPECT_EQ(call.contact, "");
  // One ring comes with the incoming call and one from the ring command.
  EXPECT_EQ(call.rings, 2);
  // The radio's hangup reaches the log as a disconnect while the call still rings, which gives
  // "ended" and leaves decidedBy empty.
  EXPECT_EQ(call.outcome, "ended");
  EXPECT_EQ(call.decidedBy, "");
}

}  // namespace
}  // namespace emulator
