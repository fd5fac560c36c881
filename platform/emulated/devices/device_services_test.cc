// Device services that keep a state a person looks at: packet data,
// password, display, sound, wireless radios, Bluetooth, processes, shell.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/bluetooth.h"
#include "platform/connmgr.h"
#include "platform/create_process.h"
#include "platform/display.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/file.h"
#include "platform/password.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/wireless.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

// A request that the connection manager accepts; the tests for bad requests start from it and
// spoil one field at a time.
ConnMgrConnectionInfo InternetRequest() {
  ConnMgrConnectionInfo info;
  info.params = CONNMGR_PARAM_GUIDDESTNET;
  info.flags = CONNMGR_FLAG_PROXY_HTTP;
  info.priority = CONNMGR_PRIORITY_HIPRIBKGND;
  info.destinationNetwork = kInternetNetwork;
  return info;
}

// One state for each listed connection, read through its handle. The status is used unchecked,
// since the handle comes straight from the list.
std::vector<uint32_t> ConnectionStates() {
  std::vector<uint32_t> states;
  for (const RasConn& connection : RasEnumConnections()) {
    states.push_back(RasGetConnectStatus(connection.handle)->state);
  }
  return states;
}

class DeviceServices : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

TEST_F(DeviceServices, GivenAConnectionRequestTheConnectionShouldStayUpUntilHungUpOrReleased) {
  EXPECT_TRUE(RasEnumConnections().empty());
  std::optional<ConnectionHandle> first = ConnMgrEstablishConnection(InternetRequest());
  std::optional<ConnectionHandle> second = ConnMgrEstablishConnection(InternetRequest());
  ASSERT_TRUE(first && second);
  // Two requests share one connection, so a single state is listed.
  EXPECT_EQ(ConnectionStates(), std::vector<uint32_t>{RASCS_Connected});

  // A copy, so its handle can still be asked about after the list is empty.
  RasConn connection = RasEnumConnections().front();
  EXPECT_EQ(connection.entryName, u"GPRS");
  EXPECT_TRUE(RasHangUp(connection.handle));
  EXPECT_TRUE(RasEnumConnections().empty());
  // A connection that was hung up is still known and reports itself disconnected; a handle that
  // was never given out has no status at all.
  EXPECT_EQ(RasGetConnectStatus(connection.handle)->state, RASCS_Disconnected);
  EXPECT_FALSE(RasGetConnectStatus(RasConnHandle{999}));

  // Brings the connection up again after the hang-up. The first request can then still be
  // released, but only once, and the requests that remain hold the connection.
  ConnMgrEstablishConnection(InternetRequest());
  EXPECT_TRUE(ConnMgrReleaseConnection(*first, 0));
  EXPECT_FALSE(ConnMgrReleaseConnection(*first, 0));
  EXPECT_EQ(ConnectionStates().size(), 1u) << "other requests keep it up";
}

TEST_F(DeviceServices, GivenABadConnectionRequestWeShouldRefuseIt) {
  // Each of the three differs from the good request in one point: no destination flag, a wrong
  // structure size, or a name where a GUID belongs.
  ConnMgrConnectionInfo noDestination = InternetRequest();
  noDestination.params = 0;
  ConnMgrConnectionInfo wrongSize = InternetRequest();
  wrongSize.size = 60;
  ConnMgrConnectionInfo notAGuid = InternetRequest();
  notAGuid.destinationNetwork = u"Internet";
  for (const ConnMgrConnectionInfo& info : {noDestination, wrongSize, notAGuid}) {
    EXPECT_FALSE(ConnMgrEstablishConnection(info));
  }
  EXPECT_TRUE(RasEnumConnections().empty());
}

TEST_F(DeviceServices, GivenPasswordCallsWeShouldKeepOnlyADigestAndJournalNoSecret) {
  EXPECT_FALSE(GetPasswordActive());
  EXPECT_FALSE(SetPasswordActive(true, u"secret1"));  // none set yet
  EXPECT_TRUE(SetPassword(u"", u"secret1"));
  // Setting a password does not switch it on; that takes a separate call with the right password.
  EXPECT_FALSE(GetPasswordActive());
  EXPECT_TRUE(SetPasswordActive(true, u"secret1"));
  EXPECT_TRUE(GetPasswordActive());
  EXPECT_TRUE(CheckPassword(u"secret1"));
  EXPECT_FALSE(CheckPassword(u"secret2"));
  // A wrong old password changes nothing, and a wrong password cannot switch the protection off
  // either.
  EXPECT_FALSE(SetPassword(u"wrong", u"secret2"));
  EXPECT_FALSE(SetPasswordActive(false, u"wrong"));
  EXPECT_TRUE(GetPasswordActive());
  // An empty new password clears the old one and switches the protection off; from then on only
  // the empty password matches.
  EXPECT_TRUE(SetPassword(u"secret1", u""));
  EXPECT_FALSE(GetPasswordActive());
  EXPECT_TRUE(CheckPassword(u""));

  auto db = emulated::OpenDeviceDb();
  // Both passwords used so far contain "secret", so one pattern finds either of them in any meta
  // value.
  auto rows = db->Prepare("SELECT count(*) FROM meta WHERE value LIKE '%secret%'");
  ASSERT_TRUE(rows.Next());
  EXPECT_EQ(rows.Int(0), 0);
  // A salted, slow hash: the same password twice gives two digests.
  ASSERT_TRUE(SetPassword(u"", u"1234"));
  std::optional<std::string> first = emulated::ReadMeta("state.password.digest");
  ASSERT_TRUE(SetPassword(u"1234", u"1234"));
  std::optional<std::string> second = emulated::ReadMeta("state.password.digest");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->starts_with("$argon2id$")) << *first;
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(CheckPassword(u"1234"));
  EXPECT_FALSE(CheckPassword(u"1235"));
  // The journal must show neither password, including those of the refused calls.
  for (const std::string& line : m_device.JournalLines()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST_F(DeviceServices, GivenDisplayCallsWeShouldKeepPowerAndOrientation) {
  ScreenDc screen;
  EXPECT_TRUE(screen.QueryEscapeSupport(SETPOWERMANAGEMENT));
  EXPECT_FALSE(screen.QueryEscapeSupport(0x9999));
  EXPECT_TRUE(screen.SetPowerManagement(VideoPowerState::Off));
  EXPECT_EQ(screen.GetPowerManagement(), VideoPowerState::Off);

  DevMode mode;
  mode.fields = DM_DISPLAYORIENTATION;
  mode.orientation = DisplayOrientation::Deg270;
  EXPECT_EQ(ChangeDisplaySettingsEx(mode, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetDisplayOrientation(), DisplayOrientation::Deg270);
  // 3 is none of the four known orientations, so the size is accepted but the mode is not.
  mode.orientation = static_cast<DisplayOrientation>(3);
  EXPECT_EQ(ChangeDisplaySettingsEx(mode, 0), DISP_CHANGE_BADMODE);
  // The orientation is still the bad one here; the answer is BADPARAM because the size is checked
  // first.
  mode.size = 100;
  EXPECT_EQ(ChangeDisplaySettingsEx(mode, 0), DISP_CHANGE_BADPARAM);
  EXPECT_EQ(GetDisplayOrientation(), DisplayOrientation::Deg270);

  // Turns this device into a model without the power escape while the test runs; the next query
  // sees it because the row is read on each call.
  emulated::WriteMeta("device.display.power_escape", "0");
  EXPECT_FALSE(screen.QueryEscapeSupport(SETPOWERMANAGEMENT));
  EXPECT_FALSE(screen.SetPowerManagement(VideoPowerState::On));
  // Still the Off stored further up: the refused call for On has written nothing.
  EXPECT_EQ(emulated::ReadMeta("state.display.power"), "4");
}

TEST_F(DeviceServices, GivenASoundWeShouldPlayOnlyFilesThatExist) {
  EXPECT_TRUE(PlaySound(u"\\windows\\ALARM1.wav", SND_ASYNC));
  // The path is kept in the caller's spelling, not in that of the file on the device.
  EXPECT_EQ(emulated::ReadMeta("state.sound.last"), "\\windows\\ALARM1.wav");
  EXPECT_FALSE(PlaySound(u"\\Windows\\none.wav", SND_ASYNC));
  // A directory exists too, but it cannot be played.
  EXPECT_FALSE(PlaySound(u"\\Windows", SND_ASYNC));
  EXPECT_EQ(m_device.JournalLines().front(), "PlaySound \\windows\\ALARM1.wav 0x1");
}

TEST_F(DeviceServices, GivenADeviceWithoutTheRadioLibraryWeShouldNotLoadIt) {
  EXPECT_FALSE(WirelessLibrary::Load()) << "the standard device has no ossvcs.dll";
}

// Needs a fixture of its own because the radio library comes with the device profile, which is
// chosen when the device is built.
class WirelessDevice : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device{"wireless2"};
};

TEST_F(WirelessDevice, GivenTheLibraryTheRadioDevicesShouldBeListedAndSwitched) {
  std::optional<WirelessLibrary> library = WirelessLibrary::Load();
  ASSERT_TRUE(library);
  auto devices = library->GetWirelessDevices(0);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 4u);
  EXPECT_EQ((*devices)[0].name, u"WLAN1");
  EXPECT_EQ((*devices)[0].type, RadioDeviceType::Managed);
  EXPECT_EQ((*devices)[2].type, RadioDeviceType::Bluetooth);
  EXPECT_EQ((*devices)[3].state, 1u);
  // Switches the last radio from 1 to 0. The same call with 7 in place of 0 is refused and must
  // leave the state alone, as the new listing shows.
  EXPECT_EQ(library->ChangeRadioState((*devices)[3], 0, 1), 0);
  EXPECT_NE(library->ChangeRadioState((*devices)[3], 7, 1), 0);
  EXPECT_EQ(library->GetWirelessDevices(0)->at(3).state, 0u);
  EXPECT_EQ(emulated::ReadMeta("state.wireless.WLAN2"), "0");
}

TEST_F(DeviceServices, GivenBthSetModeWeShouldKeepTheModeAndRefuseUnknownOnes) {
  EXPECT_EQ(BthSetMode(2), 0);
  EXPECT_EQ(BthGetMode(), BthMode::Discoverable);
  // 3 lies just above Discoverable, the highest mode, so it is refused and the mode set before
  // stays.
  EXPECT_NE(BthSetMode(3), 0);
  EXPECT_EQ(BthGetMode(), BthMode::Discoverable);
  // The refused call is journaled as well, because the journal line is written before the check.
  EXPECT_EQ(m_device.JournalLines(), (std::vector<std::string>{"BthSetMode 2", "BthSetMode 3"}));
}

// Counts the process rows in one state. A query without a result gives -1, which no expected count
// can equal.
int64_t ProcessRows(const char* state) {
  auto db = emulated::OpenDeviceDb();
  auto query = db->Prepare("SELECT count(*) FROM process WHERE state = ?");
  query.Bind(1, std::string_view(state));
  return query.Next() ? query.Int(0) : -1;
}

TEST_F(DeviceServices, GivenAnOtherProgramWeShouldSimulateItAndRefuseWhatIsNoProgram) {
  // The upper-case extension passes because the name is case-folded before it is compared with
  // ".exe". The file is not a link to a built binary, so it is only simulated.
  std::optional<ProcessInformation> phone =
      CreateProcess(u"\\windows\\CPROG.EXE", u"-n", CREATE_NEW_CONSOLE);
  ASSERT_TRUE(phone);
  EXPECT_GT(phone->processId, 0);
  EXPECT_EQ(ProcessRows("simulated"), 2);  // with the one of power-on
  // The three refusals have different reasons: no such file, a file that is no executable, and a
  // directory. None of them may add a row, so the count stays at 2.
  EXPECT_FALSE(CreateProcess(u"\\Windows\\missing.exe", u"", 0));
  EXPECT_FALSE(CreateProcess(u"\\Windows\\Alarm1.wav", u"", 0));
  EXPECT_FALSE(CreateProcess(u"\\Windows", u"", 0));
  EXPECT_EQ(ProcessRows("simulated"), 2);
  EXPECT_EQ(m_device.JournalLines().front(), "CreateProcess \\windows\\CPROG.EXE -n 0x10");
}

TEST_F(DeviceServices, GivenAKivantaProgramWeShouldRunIt) {
  // This path is installed as a link, so the program really starts on the host and its row says
  // "running".
  ASSERT_TRUE(CreateProcess(u"\\Program Files\\Kivanta\\KivTools.exe", u"ReSchedule", 0));
  EXPECT_EQ(ProcessRows("running"), 1);
}

struct LinkCase {
  const char* content;
  const char* started;  // module of the started process, empty: none
  const char* arguments;
};

TEST_F(DeviceServices, GivenALinkTheShellShouldStartItsTarget) {
  // The first three cases start a program: a bare target, a quoted target with arguments, and one
  // whose trailing line break must not reach the arguments. The others start nothing: no hash
  // sign, a target that does not exist, and a quote that is never closed.
  const LinkCase cases[] = {
      {"18#\\Windows\\cprog.exe", "\\Windows\\cprog.exe", ""},
      {"24#\"\\Windows\\cprog.exe\" -n 5", "\\Windows\\cprog.exe", "-n 5"},
      {"21#\\Windows\\cprog.exe -n\r\n", "\\Windows\\cprog.exe", "-n"},
      {"no hash here", "", ""},
      {"9#\\nothing.exe", "", ""},
      {"9#\"\\unclosed", "", ""},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.content);
    // The unnamed stream is closed at the end of this statement, so the link is complete before
    // the shell reads it. Binary mode keeps the line break in the third case as it is written.
    std::ofstream(m_device.HostPath(u"\\Windows\\test.lnk"), std::ios::binary) << c.content;
    auto db = emulated::OpenDeviceDb();
    // Removes the row of power-on and those of earlier cases, so the query below can only find
    // what this link started.
    db->Exec("DELETE FROM process");
    ShellExecuteInfo info;
    info.file = u"\\windows\\test.lnk";
    EXPECT_EQ(ShellExecuteEx(info), *c.started != '\0');
    auto query = db->Prepare("SELECT module, command_line FROM process");
    if (*c.started != '\0') {
      ASSERT_TRUE(query.Next());
      EXPECT_EQ(query.Text(0), c.started);
      EXPECT_EQ(query.Text(1), c.arguments);
    } else {
      EXPECT_FALSE(query.Next());
    }
  }
}

TEST_F(DeviceServices, GivenACallRequestThePhoneShouldKeepItOnlyWithANumber) {
  PhoneMakeCallInfo request;
  request.flags = PMCF_PROMPTBEFORECALLING;
  // Refused because the request has no number yet; the prompt flag alone is not enough.
  EXPECT_NE(PhoneMakeCall(request), 0);
  request.destAddress = u"+41 44 555 12 12";
  EXPECT_EQ(PhoneMakeCall(request), 0);
  EXPECT_EQ(emulated::ReadMeta("state.phone.call_request"), "+41 44 555 12 12");
  EXPECT_EQ(emulated::ReadMeta("state.phone.call_request_prompt"), "1");
  // The number contains spaces, so the journal puts it in quotes to keep it one word.
  EXPECT_EQ(m_device.JournalLines().back(), "PhoneMakeCall \"+41 44 555 12 12\" 0x1");
}

}  // namespace
}  // namespace platform
