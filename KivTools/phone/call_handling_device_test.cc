// Calls on an emulated device: the radio's notifications reach the current
// mode's call handling on the radio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KivTools/config/global_config.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/modes/device_test_util.h"
#include "KivTools/phone/call_handling.h"
#include "KivTools/phone/radio_connection.h"
#include "KivTools/switching/switching_core.h"
#include "platform/create_process.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

constexpr int kMode = 3;  // the default DefaultMode

// Tests write mode 3, load it into the connection, start the radio, drive calls through the device
// and call Settle before checking results. The device belongs to the base class, so m_connection
// is destroyed, and thereby stopped, while the device still exists.
class CallHandlingTest : public test::ApplyFixture {
 protected:
  void UseMode(test::Entries changes, std::u16string_view numbers = u"") {
    WriteMode(ModeFilePath(kMode), ModeText(changes));
    // Without numbers the list file is left untouched, which lets a test prepare a missing or
    // damaged one beforehand.
    if (!numbers.empty()) {
      WriteMode(CallFilterListPath(kMode),
                u"Call Numbers List\n\n\t<ContactsList : >\n\t<NumbersList : >\n"
                u"\t<ConvertedNumbersList : " +
                    std::u16string(numbers) + u">\n");
    }
    // The connection keeps its own copy of the settings, so a rewritten mode file has no effect
    // until it is loaded.
    m_connection.LoadCallSettings(kMode);
  }
  void Start() {
    // Taken before the start so that lines written by the start itself, such as RIL_GetCallList,
    // are part of what Settle returns.
    m_since = m_device.LastJournalSeq();
    m_connection.Start();
  }
  // The journal lines since the start, once the radio has delivered
  // everything and the Bluetooth steps are done.
  std::vector<std::string> Settle(std::initializer_list<std::string_view> prefixes) {
    // Notifications are delivered first because handling them can launch Bluetooth steps; waiting
    // in the other order could miss those steps.
    if (platform::RilHandle* handle = m_connection.handle()) {
      test::TestDevice::DeliverRadio(*handle);
    }
    WaitForBluetoothSteps();
    return test::LinesStartingWith(m_device.JournalLines(m_since), prefixes);
  }
  // Counts the marker in the log, resuming one character past each hit, to show how often a mode
  // was really applied rather than just requested.
  size_t ModeApplications() const {
    std::string log = NewLog();
    size_t count = 0;
    for (size_t at = log.find("****Apply Mode****"); at != std::string::npos;
         at = log.find("****Apply Mode****", at + 1)) {
      ++count;
    }
    return count;
  }

  RadioConnection m_connection;
  int64_t m_since = 0;
};

TEST_F(CallHandlingTest, GivenAFilteredCallerWeShouldCloseThePhoneHangUpAndReapplyTheMode) {
  // Kind "1" accepts listed callers only. The caller's last six characters, "222222", do not occur
  // in "0611111111/", so the call is refused.
  UseMode({{u"EnableTransfer", u"1"}, {u"BlockAcceptCall", u"1"}}, u"0611111111/");
  Start();  // the device runs its phone application from power-on
  ASSERT_TRUE(test::TestDevice::IncomingCall(u"+33622222222"));
  // The ring closes the application, then the caller id hangs up. The disconnect is journaled
  // before CreateProcess because OnCallerId starts the application only after RIL_Hangup has
  // returned.
  EXPECT_EQ(Settle({"TerminateProcess", "RIL_Hangup", "RIL_NOTIFY_DISCONNECT", "CreateProcess"}),
            (std::vector<std::string>{"TerminateProcess \\Windows\\cprog.exe 0", "RIL_Hangup",
                                      "RIL_NOTIFY_DISCONNECT",
                                      "CreateProcess \\windows\\cprog.exe -n 0x0"}));
  EXPECT_EQ(test::TestDevice::CurrentCallState(), test::CallState::Idle);
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"0");
  // The refused call never set OnCall to "1", so OnDisconnect applies the default mode once.
  EXPECT_EQ(ModeApplications(), 1u);
}

TEST_F(CallHandlingTest, GivenAnAcceptedCallerWeShouldLetThePhoneRing) {
  // The caller's tail "345678" is found in "0612345678/", so with kind "1" the phone may ring.
  UseMode({{u"EnableTransfer", u"1"}, {u"BlockAcceptCall", u"1"}}, u"0612345678/");
  Start();
  ASSERT_TRUE(test::TestDevice::IncomingCall(u"+33612345678"));
  EXPECT_TRUE(test::TestDevice::Ring());
  EXPECT_EQ(Settle({"RIL_Hangup", "RIL_Answer", "CreateProcess"}),
            (std::vector<std::string>{"CreateProcess \\windows\\cprog.exe -n 0x0"}));
  EXPECT_EQ(test::TestDevice::CurrentCallState(), test::CallState::Incoming);
  // The call is still ringing, and the mode is applied again only on a disconnect.
  EXPECT_EQ(ModeApplications(), 0u);
}

// The cases cover the chosen ring, one ring too few, the very first ring, and a setting of 0 that
// no ring count reaches.
TEST_F(CallHandlingTest, GivenAutoPickUpWeShouldAnswerOnlyOnTheChosenRing) {
  struct Case {
    const char16_t* ringsBeforePickUp;
    int rings;
    bool answered;
  };
  for (const Case& c :
       {Case{u"3", 3, true}, Case{u"3", 2, false}, Case{u"1", 1, true}, Case{u"0", 5, false}}) {
    SCOPED_TRACE(c.rings);
    UseMode({{u"AutoPickUp", u"1"}, {u"NbRingPickUp", c.ringsBeforePickUp}});
    Start();
    ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
    // IncomingCall brings the first ring itself, so the loop adds one fewer than the case asks
    // for.
    for (int ring = 1; ring < c.rings; ++ring) {
      EXPECT_TRUE(test::TestDevice::Ring());
    }
    // Answering is followed by routing both transmit and receive to the handset, journaled as "1
    // 1".
    const std::vector<std::string> answered = {"RIL_Answer", "RIL_SetAudioDevices 1 1"};
    EXPECT_EQ(Settle({"RIL_Answer", "RIL_SetAudioDevices"}),
              c.answered ? answered : std::vector<std::string>{});
    EXPECT_EQ(ReadGlobalValue(u"OnCall") == u"1", c.answered);
    // Answering sets the count back to 0; without an answer it keeps the rings heard, for example
    // 2 when 3 were needed.
    EXPECT_EQ(m_connection.ringCount(), c.answered ? 0 : c.rings);
    // Ending the call here brings the ring count and OnCall back to zero, so the next case starts
    // clear of this one.
    test::TestDevice::DisconnectCall();
    Settle({});
  }
}

TEST_F(CallHandlingTest, GivenAConnectedCallWeShouldHoldOnCallAndUseScreenAndSpeakerOnlyDuringIt) {
  UseMode({{u"AutoPickUp", u"1"},
           {u"NbRingPickUp", u"1"},
           {u"ScreenState", u"6"},
           {u"SpeakerPhone", u"1"}});
  Start();
  // With pick-up on the first ring, this single call is answered and connected without further
  // steps.
  ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
  Settle({});
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"1");
  ASSERT_TRUE(test::TestDevice::DisconnectCall());
  // The display goes off (4) on connect and on (1) on disconnect, and the same speakerphone
  // message is sent both times. The closing "0 0" replaces the handset routing with default
  // devices.
  EXPECT_EQ(Settle({"DeviceIoControl", "ExtEscape SET", "RIL_SetAudioDevices"}),
            (std::vector<std::string>{
                "RIL_SetAudioDevices 1 1", "ExtEscape SETPOWERMANAGEMENT 12 1 4",
                "DeviceIoControl 0x1D000C 0 102 0 0 0", "ExtEscape SETPOWERMANAGEMENT 12 1 1",
                "DeviceIoControl 0x1D000C 0 102 0 0 0", "RIL_SetAudioDevices 0 0"}));
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"0");
  EXPECT_EQ(ModeApplications(), 0u);  // a connected call leaves the mode alone
}

// Three events launch a step: the ring, the disconnect and the dial. Value 5 therefore gives 1, 0,
// 0, and connecting adds nothing.
TEST_F(CallHandlingTest, GivenBluetoothOnCallWeShouldSwitchItOnForRingsAndOffAfterAndForDials) {
  struct Case {
    const char16_t* btState;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {u"5", {"BthSetMode 1", "BthSetMode 0", "BthSetMode 0"}},
      // "4": the Microsoft stack stays off; this device has no Widcomm stack.
      {u"6", {"BthSetMode 0", "BthSetMode 0", "BthSetMode 0"}},
      {u"2", {}},  // applied with the mode, not during calls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.btState, c.btState + 1));
    UseMode({{u"BT State", c.btState}});
    Start();
    ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
    ASSERT_TRUE(test::TestDevice::ConnectCall());  // connected: the mode is not applied again
    // Steps run on threads of their own, so settling after each event keeps their journal lines in
    // the order of the events.
    Settle({});
    ASSERT_TRUE(test::TestDevice::DisconnectCall());
    Settle({});
    ASSERT_TRUE(test::TestDevice::Dial(u"0612345678"));
    // Settle reads from the last Start and not from the previous Settle, so this result holds the
    // lines of all three events.
    EXPECT_EQ(Settle({"BthSetMode", "CreateProcess \\Windows\\BtTray",
                      "RegSetValue HKLM SOFTWARE\\Widcomm"}),
              c.expected);
    ASSERT_TRUE(test::TestDevice::DisconnectCall());
    Settle({});
  }
}

TEST_F(CallHandlingTest, GivenAStaleOnCallWeShouldClearItWhenNoCallIsKnown) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  // Written before the start, as if a program had ended in mid-call and left the flag behind.
  global.SetValue(u"OnCall", u"1");
  global.Save();
  UseMode({});
  Start();
  Settle({});
  // The radio's call list holds no connected call and the connection has noted none, so the answer
  // to the query resets the flag.
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"0");
  // A restart during a call it has seen keeps the call's flag.
  ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
  ASSERT_TRUE(test::TestDevice::ConnectCall());
  Settle({});
  // Start resets the ring count but not the call progress, so the call noted before the stop still
  // counts as connected.
  m_connection.Stop();
  m_connection.Start();
  Settle({});
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"1");
  ASSERT_TRUE(test::TestDevice::DisconnectCall());
  Settle({});
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"0");
}

// A connection that starts during a call it has not seen (the background
// program started again mid-call) learns of the call from the radio: the
// modes stay held until it ends.
TEST_F(CallHandlingTest, GivenAStartDuringACallWeShouldSetOnCallFromTheRadio) {
  // The call is set up before the connection starts, so its ring and connect notifications are not
  // seen and only the call list can reveal it.
  ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
  ASSERT_TRUE(test::TestDevice::ConnectCall());
  UseMode({});
  Start();
  EXPECT_EQ(Settle({"RIL_GetCallList"}), std::vector<std::string>{"RIL_GetCallList"});
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"1");
  // A different mode is asked for while OnCall is "1"; the log must show that it was held back.
  ApplyModeFile(ModeFilePath(2));
  EXPECT_EQ(ModeApplications(), 0u);
  ASSERT_TRUE(test::TestDevice::DisconnectCall());
  Settle({});
  EXPECT_EQ(ReadGlobalValue(u"OnCall"), u"0");
}

// Builds a whole block, then cuts it or pads it with zeros to the given size. The copy adds no
// terminator, so a number of MAXLENGTH_ADDRESS characters fills the field to its end.
std::vector<uint8_t> CallerIdBytes(std::u16string_view number, size_t size) {
  platform::RilRemotePartyInfo info;
  number.copy(info.address.address, platform::MAXLENGTH_ADDRESS);
  std::vector<uint8_t> bytes = platform::RilBytes(info);
  bytes.resize(size, 0);
  return bytes;
}

TEST_F(CallHandlingTest, GivenMalformedCallerIdsWeShouldNeverReadPastThemAndTreatThemAsWithheld) {
  UseMode({{u"EnableTransfer", u"1"}, {u"BlockAcceptCall", u"1"}}, u"0612345678/");
  const size_t full = sizeof(platform::RilRemotePartyInfo);
  const std::u16string endless(platform::MAXLENGTH_ADDRESS, u'7');
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool hungUp;
  };
  // A block one byte short gives an empty number and rings, although "0699999999" is not listed.
  // The endless number is compared as "777777" and "Private" as "rivate"; neither is listed, so
  // both are refused.
  const Case cases[] = {
      {"no data", {}, false},
      {"cut short", CallerIdBytes(u"0699999999", full - 1), false},
      {"longer block", CallerIdBytes(u"0612345678", full + 64), false},
      {"no end inside the field", CallerIdBytes(endless, full), true},
      {"no digits", CallerIdBytes(u"Private", full), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start supplies the handle that the hang-up needs, and moves the journal position so that
    // each case sees only its own lines.
    Start();
    // Called directly on the test's thread, so that the data can have sizes and contents chosen
    // here.
    HandleRadioNotification(m_connection, platform::RIL_NOTIFY_CALLERID, c.data);
    std::vector<std::string> expected = {"CreateProcess \\windows\\cprog.exe -n 0x0"};
    if (c.hungUp) {
      // The hang-up comes first because OnCallerId decides before it starts the application, which
      // it does in both outcomes.
      expected.insert(expected.begin(), "RIL_Hangup");
    }
    EXPECT_EQ(Settle({"RIL_Hangup", "CreateProcess"}), expected);
  }
  // A full field must come back whole, neither cut nor run on into the bytes behind it.
  EXPECT_EQ(CallerNumber(CallerIdBytes(endless, full)), endless);
}

TEST_F(CallHandlingTest, GivenAMissingOrDamagedNumberListWeShouldFilterWithAnEmptyList) {
  struct Case {
    const char* name;
    const char16_t* kind;
    std::vector<uint8_t> listBytes;  // none: no file
    bool hungUp;
  };
  const std::vector<uint8_t> garbage = {0xFF, 0x00, 0x3C, 0xC3, 0x28, 0x0D};
  // With nothing to match, no caller is listed: kind "1" refuses everyone with a number and kind
  // "2" refuses no one.
  const Case cases[] = {{"missing, accept listed", u"1", {}, true},
                        {"damaged, accept listed", u"1", garbage, true},
                        {"missing, block listed", u"2", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the list of the previous case; without this the garbage bytes would still be there
    // for the last one.
    std::filesystem::remove(m_device.HostPath(CallFilterListPath(kMode)));
    if (!c.listBytes.empty()) {
      std::ofstream(m_device.HostPath(CallFilterListPath(kMode)), std::ios::binary)
          .write(reinterpret_cast<const char*>(c.listBytes.data()),
                 static_cast<std::streamsize>(c.listBytes.size()));
    }
    UseMode({{u"EnableTransfer", u"1"}, {u"BlockAcceptCall", c.kind}});
    Start();
    ASSERT_TRUE(test::TestDevice::IncomingCall(u"0612345678"));
    EXPECT_EQ(Settle({"RIL_Hangup"}).size(), c.hungUp ? 1u : 0u);
    // The result is not checked, since a refused caller has already been hung up.
    test::TestDevice::DisconnectCall();
    Settle({});
  }
}

TEST_F(CallHandlingTest, GivenAStartWeShouldHandOnlyTheCellAnswerToTheCellCheck) {
  // The handler must receive just the answers to the cell queries sent by Start, not the results
  // of the call list or of the reporting commands.
  std::vector<std::pair<uint32_t, uint32_t>> cells;
  SetCellAnswerHandler(
      [&cells](uint32_t lac, uint32_t cellId) { cells.emplace_back(lac, cellId); });
  EXPECT_FALSE(m_connection.SetCellReporting(CellReporting::On));  // not started
  ASSERT_TRUE(test::TestDevice::SetServingCell(1234, 5678));
  Start();
  // These commands produce results under other command ids, which OnResult drops.
  EXPECT_TRUE(m_connection.SetCellReporting(CellReporting::On));
  EXPECT_TRUE(m_connection.SetCellReporting(CellReporting::Off));
  Settle({});
  m_connection.Start();  // a restart asks again
  Settle({});
  // The handler refers to the local vector and its slot outlives this test, so it is removed
  // before the vector goes away.
  SetCellAnswerHandler(nullptr);
  // One pair for each of the two starts, although four other commands or more were sent in
  // between.
  EXPECT_EQ(cells, (std::vector<std::pair<uint32_t, uint32_t>>{{1234, 5678}, {1234, 5678}}));
}

// Needs no device, because DecideCall depends only on its two arguments.
TEST(CallFilterDecision, GivenCallersWeShouldDecideByTheLastSixCharacters) {
  struct Case {
    bool filterOn;
    int kind;
    bool acceptUnknown;
    const char16_t* list;
    const char16_t* number;
    FilterDecision expected;
  };
  using enum FilterDecision;
  // The last row shows the order of the checks: "Private" is on a block list, but accepting
  // unknown callers is decided before the list is searched.
  const Case cases[] = {
      {false, 1, false, u"", u"0612345678", Ring},
      {true, 1, false, u"0612345678/", u"", Ring},  // withheld
      {true, 2, false, u"0612345678/", u"", Ring},
      {true, 1, false, u"0612345678/", u"+33612345678", Ring},  // international form
      {true, 2, false, u"0612345678/", u"+33612345678", HangUp},
      {true, 1, false, u"0612345678/", u"0699999999", HangUp},
      {true, 2, false, u"0612345678/", u"0699999999", Ring},
      {true, 1, false, u"0123456789/", u"+44345678", Ring},  // inside a stored number
      {true, 1, false, u"0612345678/", u"45678", Ring},      // a short number, whole
      {true, 1, false, u"0612345678/", u"99999", HangUp},
      {true, 1, false, u"0612345678/", u"Private", HangUp},
      {true, 1, true, u"0612345678/", u"Private", Ring},
      {true, 1, true, u"0612345678/", u"0699999999", HangUp},
      {true, 2, true, u"Private/", u"Private", Ring},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps values of the previous one from carrying over.
    CallSettings settings;
    settings.filterOn = c.filterOn;
    settings.filterKind = c.kind;
    settings.acceptUnknown = c.acceptUnknown;
    settings.numberList = c.list;
    EXPECT_EQ(DecideCall(settings, c.number), c.expected)
        << std::string(c.number, c.number + std::char_traits<char16_t>::length(c.number))
        << " kind " << c.kind;
  }
}

}  // namespace
}  // namespace kiv
