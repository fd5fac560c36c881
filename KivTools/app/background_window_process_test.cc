#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/app/background_window.h"
#include "KivTools/config/data_files.h"
#include "KivTools/config/global_test_util.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "tests/support/peer_messages.h"
#include "tests/support/peer_process.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;

using test::SetGlobal;

int CountWindowsTitled(std::u16string_view title) {
  std::vector<Hwnd> windows = platform::EnumTopLevelWindows();
  return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](Hwnd hwnd) {
    return platform::GetWindowText(hwnd, 64) == title;
  }));
}

// KivTools started on the device without waiting for it; killed if a test
// leaves it running.
class KivToolsProcess {
 public:
  KivToolsProcess() {
    m_pid = test::TestDevice::Start(u"\\Program Files\\Kivanta\\KivTools.exe", u"").pid;
  }
  KivToolsProcess(const KivToolsProcess&) = delete;
  KivToolsProcess& operator=(const KivToolsProcess&) = delete;
  ~KivToolsProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
  }

  // The background window once it shows up; None when the process ends
  // first (or, if it is broken, after a generous while).
  Hwnd WaitForWindow() {
    Hwnd hwnd = Hwnd::None;
    test::Eventually([&] {
      hwnd = FindWindowByTitle(kBackgroundWindowTitle);
      return hwnd != Hwnd::None || !Running();
    });
    return hwnd;
  }
  bool Running() const {
    siginfo_t info{};
    return m_pid > 0 &&
           ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  int Wait() {
    int pid = m_pid;
    m_pid = -1;
    return test::TestDevice::WaitProgram(pid);
  }

 private:
  int m_pid = -1;
};

class BackgroundProcess : public ::testing::Test {
 protected:
  void SetUp() override { CreateDataFiles(); }

  bool Journaled(std::string_view prefix) const {
    std::vector<std::string> lines = m_device.JournalLines(m_since);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }

  // Gives up after a generous while; the assertions that follow then tell.
  void WaitForJournal(std::string_view prefix) const {
    test::Eventually([&] { return Journaled(prefix); });
  }

  test::TestDevice m_device;
  int64_t m_since = 0;
};

// Given the default watchers (calendar and phone on), the first start should
// stay as "KivWnd" and answer every message with 0; a second start should
// end without making another window; WM_CLOSE should stop the radio and end
// the process.
TEST_F(BackgroundProcess, FirstStartStaysUntilClosed) {
  SetGlobal(keys::kWatchCellId, u"1");
  KivToolsProcess first;
  Hwnd hwnd = first.WaitForWindow();
  ASSERT_NE(hwnd, Hwnd::None);

  const uint32_t messages[] = {
      KIVM_WATCHPHONE_ON, KIVM_WATCHCALENDAR_OFF, KIVM_WATCHCALENDAR_ON, KIVM_LOADCALLSETTINGS,
      KIVM_WATCHCELL_OFF, KIVM_WATCHCELL_ON,      KIVM_RESTARTRADIO,     0x62D,
      KIVM_MODECHANGED};
  for (uint32_t message : messages) {
    EXPECT_EQ(platform::SendMessage(hwnd, message, 0, 3), 0) << message;
  }
  // The colour messages are answered with the window's brush, as in every
  // dialog of the program.
  for (uint32_t message : {0x135u, 0x136u, 0x138u}) {
    EXPECT_NE(platform::SendMessage(hwnd, message, 0, 3), 0) << message;
  }
  // The watchers were started before the first message was taken.
  EXPECT_TRUE(Journaled("CreateProcess \"\\Program Files\\Kivanta\\KivWakeUp.exe\" \"\" 0x10"));
  EXPECT_TRUE(Journaled("CeOpenDatabaseEx \"Appointments Database\""));
  EXPECT_TRUE(Journaled("RIL_Initialize"));
  EXPECT_EQ(m_device.Run("KivTools", {"Unknown"}), 0);
  EXPECT_EQ(CountWindowsTitled(kBackgroundWindowTitle), 1);
  EXPECT_TRUE(first.Running());

  m_since = m_device.LastJournalSeq();
  EXPECT_EQ(platform::SendMessage(hwnd, platform::WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_TRUE(Journaled("RIL_Deinitialize"));
  EXPECT_EQ(FindWindowByTitle(kBackgroundWindowTitle), Hwnd::None);
}

// Given only cell watching on, a start should end at once: no window and no
// wake-up helper.
TEST_F(BackgroundProcess, CellWatchingAloneStartsNothing) {
  SetGlobal(keys::kWatchCalendar, u"0");
  SetGlobal(keys::kWatchPhone, u"0");
  SetGlobal(keys::kWatchCellId, u"1");
  m_since = m_device.LastJournalSeq();
  EXPECT_EQ(m_device.Run("KivTools", {"Unknown"}), 0);
  EXPECT_EQ(FindWindowByTitle(kBackgroundWindowTitle), Hwnd::None);
  EXPECT_FALSE(Journaled("CreateProcess"));
  EXPECT_FALSE(Journaled("RIL_Initialize"));
}

// Given a sender that dies in the middle of its sends, the window should
// live on and keep answering.
TEST_F(BackgroundProcess, ADeadSenderLeavesTheWindowAnswering) {
  SetGlobal(keys::kWatchPhone, u"0");
  KivToolsProcess background;
  Hwnd hwnd = background.WaitForWindow();
  ASSERT_NE(hwnd, Hwnd::None);
  {
    test::PeerProcess peer("Sender");
    ASSERT_TRUE(platform::PostMessage(peer.hwnd(), test::kPeerSendMany,
                                      static_cast<platform::WParam>(hwnd), 1000000));
    WaitForJournal("SendMessage \"KivWnd\" 0x401");
    peer.Kill();
  }
  EXPECT_EQ(platform::SendMessage(hwnd, platform::WM_USER + 1, 0, 21), 0);
  EXPECT_TRUE(background.Running());
  EXPECT_EQ(platform::SendMessage(hwnd, platform::WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(background.Wait(), 0);
}

}  // namespace
}  // namespace kiv
