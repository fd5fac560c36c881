// The emulated radio's calls and cells: notifications to every client that
// asked for their class, in this process or another, call control from the
// clients, the cell query and the vendor's cell-reporting commands.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device_io.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/emulated/telephony/ril_socket.h"
#include "platform/ril.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

// What one client heard: notifications as "code" or "code:number", results
// as "result code command".
struct Heard {
  // Guards both vectors, since the callbacks fill them on the radio thread while the test waits on
  // its own.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<uint8_t> lastResultData;

  void Add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
    changed.notify_all();
  }
  // Waits (bounded, so a fault cannot hang the run) for count events.
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock lock(mutex);
    // On a timeout the events heard so far are returned, so the comparison in the test fails and
    // shows them. More than count events may come back as well.
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return events.size() >= count; });
    return events;
  }
};

std::string Describe(uint32_t code, std::span<const uint8_t> data) {
  std::string text = emulated::Hex(code);
  // Only a caller id of the full structure size gets the number suffix. A withheld caller gives
  // "0x80001:" with nothing behind the colon.
  if (code == RIL_NOTIFY_CALLERID && data.size() == sizeof(RilRemotePartyInfo)) {
    RilRemotePartyInfo info;
    std::memcpy(&info, data.data(), sizeof info);
    text += ":";
    for (char16_t* c = info.address.address; *c != 0; ++c) {
      text += static_cast<char>(*c);
    }
  }
  return text;
}

// The callbacks refer to heard, so it must outlive the handle. Tests declare it first, which makes
// the handle close before it is destroyed.
std::optional<RilHandle> Open(Heard& heard, uint32_t classes) {
  return RIL_Initialize(
      1,
      [&heard](uint32_t code, RilHResult command, std::span<const uint8_t> data, uint32_t) {
        {
          // The inner scope releases the mutex before Add locks it again. The data is stored
          // before the event, so a test that has seen the event finds the data in place.
          std::lock_guard lock(heard.mutex);
          heard.lastResultData.assign(data.begin(), data.end());
        }
        heard.Add("result " + std::to_string(code) + " " + std::to_string(command));
      },
      [&heard](uint32_t code, std::span<const uint8_t> data, uint32_t) {
        heard.Add(Describe(code, data));
      },
      classes, 0x55AA55AA);
}

// The device belongs to the fixture, so it outlives the handles that are local to a test body.
class RilCalls : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

TEST_F(RilCalls, GivenAnIncomingCallWeShouldNotifyOnlyClientsOfItsClassesInOrder) {
  Heard all, callControlOnly, none;
  // These classes cover both call control (0x10000) and the caller id (0x80000), while the second
  // client lacks the latter and the third asks for nothing.
  std::optional<RilHandle> a = Open(all, 0x80FF0000);
  std::optional<RilHandle> b = Open(callControlOnly, RIL_NCLASS_CALLCTRL);
  std::optional<RilHandle> c = Open(none, 0);
  ASSERT_TRUE(a && b && c);

  ASSERT_TRUE(emulated::InjectIncomingCall(u"+33612345678"));
  EXPECT_TRUE(emulated::InjectRing());
  EXPECT_TRUE(emulated::ConnectCall());
  EXPECT_FALSE(emulated::InjectRing());  // no longer ringing
  EXPECT_TRUE(emulated::DisconnectCall());
  EXPECT_FALSE(emulated::DisconnectCall());
  // Closing delivers what is still queued and joins the radio thread, so the events below are
  // complete and can be read without the lock.
  a.reset();
  b.reset();
  c.reset();

  // The incoming call gives the ring and the caller id, then come the second ring, the connect and
  // one disconnect. The two refused calls add nothing.
  EXPECT_EQ(all.events, (std::vector<std::string>{"0x10001", "0x80001:+33612345678", "0x10001",
                                                  "0x10002", "0x10003"}));
  EXPECT_EQ(callControlOnly.events,
            (std::vector<std::string>{"0x10001", "0x10001", "0x10002", "0x10003"}));
  EXPECT_TRUE(none.events.empty());
  EXPECT_EQ(emulated::CurrentCallState(), emulated::CallState::Idle);
}

TEST_F(RilCalls, GivenAnotherProcessInjectingACallWeShouldDeliverItOnOurRadioThread) {
  Heard heard;
  std::optional<RilHandle> ril = Open(heard, RIL_NCLASS_ALL);
  ASSERT_TRUE(ril);
  // The empty number is a withheld caller.
  EXPECT_EQ(m_device.Kivdevice({"radio", "incoming", ""}).exitCode, 0);
  EXPECT_EQ(m_device.Kivdevice({"radio", "ring"}).exitCode, 0);
  // Needed before the dial, which is accepted only when no call exists.
  EXPECT_EQ(m_device.Kivdevice({"radio", "hangup"}).exitCode, 0);
  EXPECT_EQ(m_device.Kivdevice({"radio", "dial", "112"}).exitCode, 0);
  EXPECT_EQ(m_device.Kivdevice({"radio", "answer"}).exitCode, 0);
  EXPECT_EQ(m_device.Kivdevice({"radio", "ring"}).exitCode, 1);  // refused while connected

  // Six events from five accepted commands, since the incoming call causes two. They come from
  // other processes while the handle stays open, so the test has to wait for them.
  EXPECT_EQ(heard.WaitFor(6), (std::vector<std::string>{"0x10001", "0x80001:", "0x10001", "0x10003",
                                                        "0x1000A", "0x10002"}));
  kiv::test::CommandResult state = m_device.Kivdevice({"radio", "state"});
  EXPECT_NE(state.out.find("call connected\n"), std::string::npos) << state.out;
  EXPECT_NE(state.out.find("client "), std::string::npos) << state.out;
}

// A killed process leaves its radio client rows and its files in run/
// behind; a pid that comes round again must not keep them alive.
TEST_F(RilCalls, GivenClientsOfEndedProcessesWeShouldDropThemAndTheirFilesOnSight) {
  Heard heard;
  std::optional<RilHandle> live = Open(heard, RIL_NCLASS_ALL);
  ASSERT_TRUE(live);
  int killed = kiv::test::StartHostSleeper();
  ASSERT_GT(killed, 0);
  // Read while the process still runs, because its start time cannot be looked up once it is gone.
  int64_t killedStart = emulated::HostProcessStartTime(killed);
  ::kill(killed, SIGKILL);
  // A killed child keeps its pid until it has been waited for, and could otherwise still look
  // alive.
  emulated::WaitProgram(killed);
  // The second entry has the pid of this living process but a start time one lower, as if the pid
  // had been reused. A check of the pid alone would keep it.
  const std::vector<std::pair<int64_t, int64_t>> ended = {
      {killed, killedStart}, {::getpid(), emulated::CurrentProcessStartTime() - 1}};
  std::vector<std::filesystem::path> leftovers;
  {
    std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
    ASSERT_TRUE(db);
    for (auto [pid, start] : ended) {
      // Written directly because RIL_Initialize would record the real pid and start time. The
      // table exists already, since opening the live client created it.
      ASSERT_TRUE(db->Prepare("INSERT INTO radio_client(pid, port, notification_classes, param, "
                              "opened, start_time) VALUES (?, 1, ?, 0, 0, ?)")
                      .Bind(1, pid)
                      .Bind(2, int64_t{RIL_NCLASS_ALL})
                      .Bind(3, start)
                      .Run());
      leftovers.push_back(*emulated::ClientSocketPath(db->LastInsertId()));
    }
  }
  std::filesystem::path run = m_device.root() / "run";
  leftovers.push_back(run / (std::to_string(killed) + ".state"));
  leftovers.push_back(run / (std::to_string(killed) + ".sock"));
  // Index 2 is the state file, as the two loop passes above added one socket path each.
  std::ofstream(leftovers[2]) << killedStart << " I\n";
  for (const std::filesystem::path& file : leftovers) {
    // Append mode creates the missing files without wiping the state file's content.
    std::ofstream(file, std::ios::app).flush();
  }

  // Must hold although the killed process left a state file behind.
  EXPECT_TRUE(emulated::IsDeviceIdle());
  std::vector<std::string> clients = emulated::DescribeClients();
  // Listing drops both ended clients, so only the live one is left. It was registered first on
  // this device and therefore has id 1.
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_TRUE(clients[0].starts_with("1 " + std::to_string(::getpid()) + " ")) << clients[0];
  for (const std::filesystem::path& file : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
  // The live client must still be served after the cleanup, with one ring and one caller id.
  ASSERT_TRUE(emulated::InjectIncomingCall(u"1"));
  EXPECT_EQ(heard.WaitFor(2).size(), 2u);
}

TEST_F(RilCalls, GivenAClientAnsweringAndHangingUpWeShouldChangeTheCallAndNotifyEveryone) {
  Heard caller, other;
  std::optional<RilHandle> a = Open(caller, RIL_NCLASS_ALL);
  std::optional<RilHandle> b = Open(other, RIL_NCLASS_ALL);
  ASSERT_TRUE(a && b);
  // The call still returns a command number, and the refusal shows up only as an error result.
  const RilHResult early = RIL_Answer(*a);  // nothing rings yet
  ASSERT_TRUE(emulated::InjectIncomingCall(u"0612345678"));
  const RilHResult answer = RIL_Answer(*a);
  RilAudioDevices handset;
  handset.txDevice = RIL_AUDIO_HANDSET;
  handset.rxDevice = RIL_AUDIO_HANDSET;
  const RilHResult audio = RIL_SetAudioDevices(*a, handset);
  const RilHResult hangup = RIL_Hangup(*a);
  a.reset();
  b.reset();

  // A command's result follows the notification of the change it made.
  auto result = [](uint32_t code, RilHResult command) {
    return "result " + std::to_string(code) + " " + std::to_string(command);
  };
  // Answering and hanging up broadcast their change before they post their result to the same
  // queue, so each notification comes just ahead of its result.
  EXPECT_EQ(caller.events,
            (std::vector<std::string>{result(RIL_RESULT_ERROR, early), "0x10001",
                                      "0x80001:0612345678", "0x10002",
                                      result(RIL_RESULT_OK, answer), result(RIL_RESULT_OK, audio),
                                      "0x10003", result(RIL_RESULT_OK, hangup)}));
  // Results go only to the client that gave the command, so this one hears just the notifications.
  EXPECT_EQ(other.events,
            (std::vector<std::string>{"0x10001", "0x80001:0612345678", "0x10002", "0x10003"}));
  EXPECT_EQ(emulated::ReadMeta(emulated::kMetaAudioDevices), "1 1");
  std::vector<std::string> lines = m_device.JournalLines();
  for (const char* expected : {"RIL_Answer", "RIL_SetAudioDevices 1 1", "RIL_Hangup",
                               "RIL_NOTIFY_CALLERID 0612345678", "RIL_NOTIFY_CONNECT"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
}

TEST_F(RilCalls, GivenACellQueryWeShouldAnswerWithTheServingCellOrAnError) {
  Heard heard;
  // No classes are asked for, yet results still arrive, because the class filter applies to
  // notifications alone.
  std::optional<RilHandle> ril = Open(heard, 0);
  ASSERT_TRUE(ril);
  const RilHResult unknown = RIL_GetCellTowerInfo(*ril);
  heard.WaitFor(1);
  ASSERT_TRUE(emulated::SetServingCell(1234, 5678));
  // Succeeding also needs the equipment state to be full, which a fresh device has without being
  // set.
  const RilHResult known = RIL_GetCellTowerInfo(*ril);
  std::vector<std::string> events = heard.WaitFor(2);
  // Ends the radio thread, so lastResultData can be read below without the lock.
  ril.reset();

  EXPECT_EQ(events,
            (std::vector<std::string>{
                "result " + std::to_string(RIL_RESULT_ERROR) + " " + std::to_string(unknown),
                "result " + std::to_string(RIL_RESULT_OK) + " " + std::to_string(known)}));
  ASSERT_EQ(heard.lastResultData.size(), sizeof(RilCellTowerInfo));
  RilCellTowerInfo info;
  std::memcpy(&info, heard.lastResultData.data(), sizeof info);
  EXPECT_EQ(info.locationAreaCode, 1234u);
  EXPECT_EQ(info.cellId, 5678u);
}

TEST_F(RilCalls, GivenVendorCommandsWeShouldAcceptOnlyTheCellReportingNumbers) {
  Heard heard;
  std::optional<RilHandle> ril = Open(heard, 0);
  ASSERT_TRUE(ril);
  struct Case {
    std::vector<uint8_t> block;
    bool accepted;
    const char* reporting;
  };
  // The cases share one device, so their order matters. After 27 has switched reporting off, a
  // wrongly accepted two-byte 26 would show up as "on".
  const Case cases[] = {{{26, 0, 0, 0}, true, "on"},
                        {{27, 0, 0, 0}, true, "off"},
                        {{28, 0, 0, 0}, false, "off"},
                        {{26, 0}, false, "off"},
                        {{}, false, "off"}};
  for (const Case& c : cases) {
    RilHResult result = RIL_DevSpecific(*ril, c.block);
    EXPECT_EQ(result >= 0, c.accepted) << c.block.size();
    EXPECT_EQ(emulated::ReadMeta(emulated::kMetaCellReporting).value_or("off"), c.reporting);
  }
}

TEST_F(RilCalls, GivenACallbackSendingToTheClosingThreadsWindowWeShouldServeItWhileClosing) {
  WindowParams params;
  params.className = u"Dialog";
  params.title = u"KivWnd";
  int served = 0;
  // Runs on the thread that created the window, which is the test's own, so served needs no lock.
  params.proc = [&served](Hwnd, uint32_t message, WParam, LParam) -> LResult {
    served += message == WM_USER + 1 ? 1 : 0;
    return 0;
  };
  const Hwnd window = CreateWindow(std::move(params));
  ASSERT_NE(window, Hwnd::None);
  std::promise<void> inCallback;
  std::optional<RilHandle> ril = RIL_Initialize(
      1, nullptr,
      [&inCallback, window](uint32_t code, std::span<const uint8_t>, uint32_t) {
        // One incoming call rings once, so the promise is set once. Setting it again for the
        // caller id would throw.
        if (code == RIL_NOTIFY_RING) {
          inCallback.set_value();
          SendMessage(window, WM_USER + 1, 0, 0);
        }
      },
      RIL_NCLASS_ALL, 0);
  ASSERT_TRUE(ril);
  ASSERT_TRUE(emulated::InjectIncomingCall(u"0612345678"));
  // Makes sure the callback has begun before closing starts, so that its send meets a thread busy
  // closing.
  inCallback.get_future().wait();
  // The callback's send needs this thread, and this thread waits for the callback.
  // WaitForRadioThread resolves that by handling the send while it waits.
  RIL_Deinitialize(*ril);  // returns only once the send was served
  EXPECT_EQ(served, 1);
  DestroyWindow(window);
}

TEST_F(RilCalls, GivenTheWaveDeviceWeShouldJournalItsMessageAndRefuseOtherDevices) {
  EXPECT_FALSE(CreateFile(u"WAV2:", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
  std::optional<DeviceHandle> wave =
      CreateFile(u"WAV1:", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_TRUE(wave);
  // Five 32-bit words make 20 bytes. The same block cut to 16 bytes is refused below, and so is
  // the next control code.
  const uint32_t block[5] = {0, 102, 0, 0, 0};
  std::vector<uint8_t> input(sizeof block);
  std::memcpy(input.data(), block, sizeof block);
  // Filled with 0xFF so that the zeros checked afterwards must have been written by the call.
  std::vector<uint8_t> output(4, 0xFF);
  EXPECT_TRUE(DeviceIoControl(*wave, 0x1D000C, input, output));
  EXPECT_EQ(output, std::vector<uint8_t>(4, 0));
  EXPECT_FALSE(DeviceIoControl(*wave, 0x1D000C, std::span(input).first(16), output));
  EXPECT_FALSE(DeviceIoControl(*wave, 0x1D000D, input, output));
  std::vector<std::string> lines = m_device.JournalLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DeviceIoControl 0x1D000C 0 102 0 0 0"),
            lines.end());
  // 0xC0000000 is GENERIC_READ (0x80000000) combined with GENERIC_WRITE (0x40000000), followed by
  // share mode 0 and 3 for OPEN_EXISTING.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CreateFile WAV1: 0xC0000000 0 3"), lines.end());
}

}  // namespace
}  // namespace platform
