// kivdevice start run in the background against a test device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>

#include "emulator/operate/daemon.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "platform/emulated/ipc/daemon_poke.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/run_at_time.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using kiv::test::CommandResult;
using kiv::test::Eventually;
using kiv::test::RunningDaemon;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr const char* kWakeUpFired = "RunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\"";

class DaemonTest : public ::testing::Test {
 protected:
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }
  std::unique_ptr<RunningDaemon> StartDaemon() const {
    auto daemon = std::make_unique<RunningDaemon>(m_device.root(), m_device.root().parent_path());
    // Running once its socket is bound.
    EXPECT_TRUE(Eventually([&] { return fs::exists(SocketPath()); }));
    return daemon;
  }
  fs::path SocketPath() const { return platform::emulated::DaemonSocketPath(m_device.root()); }
  int Fired(const char* prefix) const {
    std::vector<std::string> lines = m_device.JournalLines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
  }

  kiv::test::TestDevice m_device;
};

// Given a frozen clock moved past the wake-up helper's request while the
// daemon runs, the daemon should start the helper at once, and the helper's
// next request should follow from the new time.
TEST_F(DaemonTest, StartsADueRequestWhenTheClockReachesIt) {
  ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  auto daemon = StartDaemon();
  ASSERT_EQ(Fired(kWakeUpFired), 0);
  ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 09:15:00"}).exitCode, 0);
  ASSERT_TRUE(Eventually([&] { return Fired(kWakeUpFired) == 1; }));
  ASSERT_EQ(Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_EQ(Kivdevice({"wakeups"}).out,
            "\\Program Files\\Kivanta\\KivWakeUp.exe 2026-12-16 09:25:00\n");
  EXPECT_EQ(daemon->Stop(SIGTERM), 0);
  EXPECT_THAT(daemon->Out(), HasSubstr("2026-12-16 09:15:00 started \\Program "
                                       "Files\\Kivanta\\KivWakeUp.exe AppRunAtTime (due "
                                       "2026-12-16 09:10:00)\n"));
}

// Given a request whose time passed while no daemon ran, the next daemon
// should start it once, late, and not again.
TEST_F(DaemonTest, StartsALateRequestOnceAtStart) {
  ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 10:00:00"}).exitCode, 0);
  auto daemon = StartDaemon();
  ASSERT_TRUE(Eventually([&] { return Fired(kWakeUpFired) == 1; }));
  ASSERT_EQ(Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_EQ(Kivdevice({"wakeups"}).out,
            "\\Program Files\\Kivanta\\KivWakeUp.exe 2026-12-16 10:10:00\n");
  EXPECT_EQ(daemon->Stop(SIGINT), 0);
  EXPECT_EQ(Fired(kWakeUpFired), 1);
}

// Given a running clock, the daemon should sleep until a request's time and
// then start it.
TEST_F(DaemonTest, StartsARequestAtItsTimeUnderTheRunningClock) {
  auto daemon = StartDaemon();
  platform::SystemTime soon =
      platform::FileTimeToSystemTime(platform::emulated::DeviceNow() + 10'000'000);
  ASSERT_TRUE(platform::CeRunAppAtTime(u"\\Program Files\\Kivanta\\KivWakeUp.exe", soon));
  ASSERT_TRUE(Eventually([&] { return Fired(kWakeUpFired) == 1; }));
  EXPECT_EQ(daemon->Stop(SIGTERM), 0);
}

// Given an incoming call, the daemon should ring on until the call is
// answered or hung up (that an ended call rings no more, however long the
// daemon waits, the ringer's own test shows).
TEST_F(DaemonTest, RingsAnIncomingCallUntilItEnds) {
  auto daemon = StartDaemon();
  auto rings = [] { return platform::emulated::ReadMetaNumber(platform::emulated::kMetaRings, 0); };
  for (const char* end : {"answer", "hangup"}) {
    ASSERT_EQ(Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0) << end;
    ASSERT_TRUE(Eventually([&] { return rings() >= 2; })) << end;
    ASSERT_EQ(Kivdevice({"radio", end}).exitCode, 0) << end;
    if (std::string(end) == "answer") {
      ASSERT_EQ(Kivdevice({"radio", "hangup"}).exitCode, 0);
    }
  }
  EXPECT_EQ(daemon->Stop(SIGTERM), 0);
}

// Given a running daemon, a second start should say so and fail; after a
// clean stop, or after the daemon was killed, a new start should work.
TEST_F(DaemonTest, OneDaemonPerDevice) {
  auto daemon = StartDaemon();
  CommandResult second = Kivdevice({"start"});
  EXPECT_NE(second.exitCode, 0);
  EXPECT_THAT(second.err, MatchesRegex("kivdevice: a daemon already runs for this device \\(pid "
                                       "[0-9]+\\)\n"));
  EXPECT_EQ(daemon->Stop(SIGTERM), 0);
  EXPECT_FALSE(fs::exists(SocketPath()));

  auto killed = StartDaemon();
  EXPECT_EQ(killed->Stop(SIGKILL), 128 + SIGKILL);
  auto next = StartDaemon();
  ASSERT_EQ(Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  ASSERT_TRUE(platform::CeRunAppAtTime(u"\\Program Files\\Kivanta\\KivWakeUp.exe",
                                       platform::SystemTime{2026, 12, 0, 16, 8, 0, 5, 0}));
  ASSERT_TRUE(Eventually([&] { return Fired(kWakeUpFired) == 1; }));
  EXPECT_EQ(next->Stop(SIGTERM), 0);
}

// Given a web screen on no loopback address, or stray words, start should
// refuse.
TEST_F(DaemonTest, RefusesWhatItCannotDo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"start", "--http", "0.0.0.0:8240"},
        std::vector<std::string>{"start", "--http"}, std::vector<std::string>{"start", "now"}}) {
    CommandResult result = Kivdevice(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n"));
  }
  EXPECT_FALSE(fs::exists(SocketPath()));
}

// Given folders that are no usable device (missing, not a device, a
// damaged database, a newer device), start, clock advance and preview should
// each fail with one line and start nothing.
TEST(RunningCommandsTest, RefuseUnusableDevices) {
  kiv::test::TempFolder scratch("kivbad");
  const fs::path& base = scratch.path();
  fs::create_directories(base / "plain");
  fs::create_directories(base / "damaged" / "fs");
  std::ofstream(base / "damaged" / "device.db") << "this is no database, just text";
  fs::path newer;
  {
    kiv::test::TestDevice device;
    platform::emulated::WriteMeta("schema_version",
                                  std::to_string(platform::emulated::kDeviceSchemaVersion + 1));
    platform::emulated::CloseDeviceDb();
    newer = base / "newer";
    fs::copy(device.root(), newer, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  const fs::path roots[] = {base / "missing", base / "plain", base / "damaged", newer};
  const std::vector<std::string> commands[] = {
      {"start"}, {"clock", "advance", "1h"}, {"preview", "--days", "1"}};
  for (const fs::path& root : roots) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> argv = {kiv::test::KivdevicePath().string(), "--root",
                                       root.string()};
      argv.insert(argv.end(), command.begin(), command.end());
      CommandResult result = kiv::test::RunHostCommand(argv, base);
      EXPECT_EQ(result.exitCode, 2) << root << " " << command[0];
      EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n")) << root << " " << command[0];
    }
  }
  EXPECT_FALSE(fs::exists(base / "damaged" / "run" / "kivdevice.sock"));
}

}  // namespace
}  // namespace emulator
