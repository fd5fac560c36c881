#include "KivWakeUp/wake_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "common/messages.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace {

using platform::SystemTime;

constexpr SystemTime kNow{2026, 12, 3, 16, 10, 5, 5, 250};

std::string Shown(const std::optional<SystemTime>& time) {
  if (!time) {
    return "none";
  }
  return kiv::test::TestDevice::TimeText(platform::SystemTimeToFileTime(*time));
}

// Given a stored interval, we should schedule the next run that far ahead,
// never sooner than a minute, and nothing past the device's last date.
TEST(WakeUpIntervalTest, NextRunFollowsTheStoredInterval) {
  struct Case {
    std::u16string stored;
    std::string next;
  };
  const Case cases[] = {
      {u"", "2026-12-16 10:15:05"},         // absent: ten minutes
      {u"2:5", "2026-12-16 12:10:05"},      // hours and minutes
      {u"0:90", "2026-12-16 11:35:05"},     // minutes past an hour
      {u"23:59", "2026-12-17 10:04:05"},    // across midnight
      {u"15", "2026-12-16 10:15:05"},       // no colon: ten minutes
      {u"0:0", "2026-12-16 10:06:05"},      // the minimum, not now
      {u"abc:xyz", "2026-12-16 10:06:05"},  // not numbers: the minimum
      {u"-1:30", "2026-12-16 10:06:05"},    // negative: the minimum
      {u"1:2:3", "2026-12-16 11:07:05"},    // minutes read up to the second colon
      {u"99999999:0", "none"},              // past year 9999
      {u"2147483647:2147483647", "none"},   // would overflow
      {u"-2147483648:-2147483648", "2026-12-16 10:06:05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(kiv::NextWakeUp(kNow, c.stored)), c.next)
        << std::string(c.stored.begin(), c.stored.end());
  }
}

// A "KivWnd" window on a thread of the test, recording what it receives.
class BackgroundWindow {
 public:
  BackgroundWindow() {
    std::promise<platform::Hwnd> made;
    m_thread = std::thread([this, &made] {
      platform::WindowParams params;
      params.className = u"KivWndClass";
      params.title = u"KivWnd";
      params.proc = [this](platform::Hwnd, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam) {
        if (message == platform::WM_CLOSE) {
          platform::PostQuitMessage(0);
        } else {
          std::lock_guard lock(m_mutex);
          m_received.push_back({platform::Hwnd::None, message, wParam, lParam});
        }
        return platform::LResult{0};
      };
      platform::Hwnd hwnd = platform::CreateWindow(std::move(params));
      made.set_value(hwnd);
      platform::Msg msg;
      while (platform::GetMessage(msg)) {
        platform::DispatchMessage(msg);
      }
      platform::DestroyWindow(hwnd);
    });
    m_hwnd = made.get_future().get();
  }
  ~BackgroundWindow() {
    platform::SendMessage(m_hwnd, platform::WM_CLOSE, 0, 0);
    m_thread.join();
  }
  bool made() const { return m_hwnd != platform::Hwnd::None; }
  std::vector<platform::Msg> received() {
    std::lock_guard lock(m_mutex);
    return m_received;
  }

 private:
  std::thread m_thread;
  platform::Hwnd m_hwnd = platform::Hwnd::None;
  std::mutex m_mutex;
  std::vector<platform::Msg> m_received;
};

class WakeUpProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kiv::test::TestDevice::FreezeClock(kNow)); }

  void StoreInterval(const std::string& value) {
    std::ofstream file(m_device.HostPath(u"\\Program Files\\Kivanta\\KivLocID.txt"),
                       std::ios::binary);
    file << "<WatchCellID : 1>\r\n<TimeInterval : " << value << ">\r\n";
  }

  bool Journaled(const std::string& line) const {
    std::vector<std::string> lines = m_device.JournalLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  kiv::test::TestDevice m_device;
};

// Given a stored interval and a running background window, we should
// register our own next run and ask the window to restart the radio.
TEST_F(WakeUpProgramTest, SchedulesItselfAndRestartsTheRadio) {
  StoreInterval("2:5");
  BackgroundWindow window;
  ASSERT_TRUE(window.made());
  ASSERT_EQ(m_device.Run("KivWakeUp", {"AppRunAtTime"}), 0);

  EXPECT_TRUE(
      Journaled("CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" 2026-12-16 12:10:05"));
  std::vector<platform::Msg> received = window.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, kiv::KIVM_RESTARTRADIO);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 0);
}

// Given no cell file and no background window, we should still schedule the
// next run ten minutes ahead, replacing the one pending, and send nothing.
TEST_F(WakeUpProgramTest, WithoutWindowOrFileStillSchedulesTenMinutesAhead) {
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  ASSERT_TRUE(kiv::test::TestDevice::FreezeClock({2026, 12, 3, 16, 11, 0, 0, 0}));
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);

  std::vector<kiv::test::WakeUp> pending = kiv::test::TestDevice::PendingWakeUps();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].path, u"\\Program Files\\Kivanta\\KivWakeUp.exe");
  EXPECT_EQ(kiv::test::TestDevice::TimeText(pending[0].time), "2026-12-16 11:10:00");
  for (const std::string& line : m_device.JournalLines()) {
    EXPECT_EQ(line.find("SendMessage"), std::string::npos) << line;
  }
}

// Given a switch of mode left recorded, we should start the main program,
// whose start completes it; without one, we should start nothing.
TEST_F(WakeUpProgramTest, StartsTheMainProgramToCompleteARecordedSwitch) {
  auto mainStarts = [&] {
    std::vector<std::string> lines = m_device.JournalLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("CreateProcess") && line.find("KivTools.exe") != std::string::npos;
    });
  };
  ASSERT_EQ(m_device.Run("KivWakeUp", {"AppRunAtTime"}), 0);
  EXPECT_EQ(mainStarts(), 0);
  std::ofstream(m_device.HostPath(u"\\Program Files\\Kivanta\\KivSwitch.txt"), std::ios::binary)
      << "<SwitchTo : 2>\r\n";
  ASSERT_EQ(m_device.Run("KivWakeUp", {"AppRunAtTime"}), 0);
  EXPECT_EQ(mainStarts(), 1);
}

}  // namespace
