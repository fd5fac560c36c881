// The device from its first start: data files, switching by hand, the
// background window and the daemon.
#include <signal.h>
#include <cstdlib>

#include <sstream>
#include <string>

#include "tests/scenarios/scenario.h"
#include "tests/support/running_daemon.h"

namespace kiv::test {
namespace {

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

class DeviceLife : public Scenario {
 protected:
  void SetUp() override { Ok({"clock", "set", "2026-12-16 09:00:00"}); }

  // Host pid of the last process that opened the radio: the background
  // window's, from the journal ("SEQ DATE TIME PID CALL ARGS").
  int RadioPid() const {
    std::istringstream journal(Ok({"journal"}));
    int pid = -1;
    for (std::string line; std::getline(journal, line);) {
      std::istringstream fields(line);
      std::string seq, date, time, call;
      int linePid = -1;
      fields >> seq >> date >> time >> linePid >> call;
      if (call == "RIL_Initialize") {
        pid = linePid;
      }
    }
    return pid;
  }
  bool HasBackgroundWindow() const {
    return Ok({"windows"}).find("\"" + Kivanta("KivTools.exe") + "\" KivWnd\n") !=
           std::string::npos;
  }
};

// Given a fresh device, the first start should write the default data files
// and stay as the background window.
TEST_F(DeviceLife, FirstStartWritesTheDataFilesAndStaysInTheBackground) {
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  EXPECT_EQ(Read(ModeFile(0)),
            "<Kivanta>\r\n\t<DefaultMode : 3>\r\n\t<WatchCalendar : 1>\r\n\t<WatchPhone : "
            "1>\r\n\t<WatchCellID : 0>\r\n\t<SwitchCalendar : 1>\r\n\t<SwitchCellID : "
            "0>\r\n\t<SwitchTime : 1>\r\n\t<SwitchOption : 1>\r\n\t<SwitchMode : "
            "-1>\r\n\t<VarIrezaDPad : 1>\r\n<\\Kivanta>");
  const char* names[] = {"Mute", "Quiet", "Normal", "Loud", "Soft"};
  for (int mode = 1; mode <= 5; ++mode) {
    EXPECT_EQ(Value(mode, "Mode Name"), names[mode - 1]);
  }
  EXPECT_EQ(Value(6, "Mode Name"), "(missing)");
  EXPECT_TRUE(HasBackgroundWindow());
  // A second start finds the window and ends.
  ASSERT_EQ(m_device.Run("KivTools", {"EnableAutoSwitch"}), 0);
  EXPECT_EQ(Ok({"windows"}).find("KivWnd"), Ok({"windows"}).rfind("KivWnd"));
}

// Given SetMode from a link, the mode should be applied to the device and
// become current; a mode that does not exist changes nothing.
TEST_F(DeviceLife, SwitchesByHand) {
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  m_device.NewJournalLines();
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "1"}), 0);
  EXPECT_EQ(Mode(), "1");
  std::vector<std::string> lines = m_device.NewJournalLines();
  EXPECT_EQ(CountNew(lines, "SendMessage \"KivWnd\" 0x62E 0 1"), 1);
  std::string muteVolume = Ok({"reg", "get", "HKCU", "\\ControlPanel\\Volume", "Volume"});

  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
  EXPECT_EQ(Mode(), "4");
  EXPECT_NE(Ok({"reg", "get", "HKCU", "\\ControlPanel\\Volume", "Volume"}), muteVolume);

  m_device.NewJournalLines();
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "9"}), 0);
  EXPECT_EQ(Mode(), "4");
  EXPECT_EQ(CountNew(m_device.NewJournalLines(), "RegSetValue"), 0);
}

// Given a zero byte in the global file (a copy cut short, say), a switch
// should read past it: the entries after it stay, and the background window
// they ask for comes up.
TEST_F(DeviceLife, AZeroByteInTheGlobalFileLosesNothing) {
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  Ok({"poweroff"});
  std::string global = Read(ModeFile(0));
  global.insert(global.find("\t<WatchCalendar"), 1, '\0');
  Write(ModeFile(0), global);
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "2"}), 0);
  const std::string after = Read(ModeFile(0));
  EXPECT_EQ(after.find('\0'), std::string::npos);
  for (const char* entry : {"<DefaultMode : 2>", "<WatchCalendar : 1>", "<WatchPhone : 1>",
                            "<SwitchTime : 1>", "<VarIrezaDPad : 1>", "<\\Kivanta>"}) {
    EXPECT_NE(after.find(entry), std::string::npos) << entry;
  }
  EXPECT_TRUE(HasBackgroundWindow());
}

// Given KivTools started straight from a host shell, not by the device's
// launcher, it should take its words from its own command line.
TEST_F(DeviceLife, AProgramStartedFromAShellTakesItsOwnWords) {
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  ASSERT_EQ(Mode(), "3");
  std::string command = "env -u KIV_CMDLINE -u KIV_MODULE KIV_DEVICE='" + m_device.root().string() +
                        "' '" + std::string(KIV_BIN_DIR) + "/KivTools' SetMode 4";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Mode(), "4");
}

// Given the background window's process killed, the window should be gone;
// the next scheduled start should bring it back, and it should handle the
// radio again.
TEST_F(DeviceLife, TheBackgroundWindowComesBackAfterItWasKilled) {
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  int pid = RadioPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(Eventually([&] { return !HasBackgroundWindow(); }));

  // With no switch times the next start is the same minute tomorrow.
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-17 09:00:05\n");
  Ok({"clock", "advance", "1d1m"});
  EXPECT_TRUE(HasBackgroundWindow());
  EXPECT_NE(RadioPid(), pid);
  m_device.NewJournalLines();
  SetValue(3, "EnableTransfer", "1");
  Ok({"exec", "KivTools", "SetMode", "3"});
  Ok({"radio", "incoming", "0612345678"});
  Ok({"wait-idle"});
  EXPECT_EQ(CountNew(m_device.NewJournalLines(), "RIL_Hangup"), 1);
}

// Given the daemon stopped for an hour over a scheduled start, the next
// daemon should start the program once, late, and the program should go on
// scheduling from there.
TEST_F(DeviceLife, ALateWakeUpIsStartedOnceWhenTheDaemonComesBack) {
  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
  SetValue(2, "Switch Time", "1234567:09:30/");
  ASSERT_EQ(m_device.Run("KivTools", {"ReSchedule"}), 0);
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-16 09:30:05\n");
  {
    RunningDaemon daemon(m_device.root(), m_device.root().parent_path());
    Ok({"clock", "set", "2026-12-16 09:10:00"});
    EXPECT_EQ(daemon.Stop(SIGTERM), 0);
  }
  Ok({"clock", "set", "2026-12-16 10:10:00"});
  m_device.NewJournalLines();
  RunningDaemon daemon(m_device.root(), m_device.root().parent_path());
  const std::string fired = "RunAppAtTime \"" + Kivanta("KivTools.exe") + "\" 2026-12-16 09:30:05";
  ASSERT_TRUE(Eventually([&] { return CountNew(m_device.JournalLines(), fired) == 1; }));
  Ok({"wait-idle"});
  EXPECT_EQ(Ok({"wakeups"}), Kivanta("KivTools.exe") + " 2026-12-17 09:30:05\n");
  EXPECT_EQ(daemon.Stop(SIGTERM), 0);
  EXPECT_EQ(CountNew(m_device.JournalLines(), fired), 1);
  EXPECT_NE(daemon.Out().find("2026-12-16 10:10:00 started " + Kivanta("KivTools.exe") +
                              " AppRunAtTime (due 2026-12-16 09:30:05)"),
            std::string::npos);
}

}  // namespace
}  // namespace kiv::test
