#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/app/background_window.h"
#include "KivTools/config/data_files.h"
#include "KivTools/config/global_test_util.h"
#include "KivTools/phone/radio_connection.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "platform/peek_message.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;

void SetValueIn(const std::u16string& path, std::u16string_view key, std::u16string_view value) {
  ConfigFile file;
  file.Open(path);
  file.SetValue(key, value);
  file.Save();
}

using test::SetGlobal;

// The background window hosted by the test's own thread, so that its
// messages are handled by direct calls and calendar changes can be pumped.
class BackgroundWindowOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDataFiles();
    SetGlobal(keys::kWatchCalendar, u"0");
    SetGlobal(keys::kWatchPhone, u"0");
    SetGlobal(keys::kWatchCellId, u"0");
  }

  // Sends to the window and expects the answer every message gets.
  void Send(uint32_t message, platform::LParam lParam = 0) {
    EXPECT_EQ(platform::SendMessage(m_window.window(), message, 0, lParam), 0) << message;
  }

  // Handles what has been posted to this thread.
  void Pump() {
    platform::Msg msg;
    while (platform::PeekMessage(msg, Hwnd::None, 0, 0, platform::PeekRemove::Yes)) {
      platform::DispatchMessage(msg);
    }
  }

  void ChangeCalendar() {
    ASSERT_TRUE(test::TestDevice::AddAppointment({u"Meeting", 0, 0, false, 2, u"Work"}));
    Pump();
  }

  int Count(std::string_view prefix) const {
    std::vector<std::string> lines = m_device.JournalLines(m_since);
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(prefix); }));
  }

  test::TestDevice m_device;
  int m_calendarChanges = 0;
  BackgroundWindow m_window{[this] { ++m_calendarChanges; }};
  int64_t m_since = 0;
};

// Given calendar watching on at start, the window should hold a calendar
// request addressed to itself, and changes should reach the calendar handler
// only while the calendar flag is set.
TEST_F(BackgroundWindowOnDevice, CalendarChangesFollowTheCalendarFlag) {
  SetGlobal(keys::kWatchCalendar, u"1");
  m_since = m_device.LastJournalSeq();
  ASSERT_TRUE(m_window.Create());
  m_window.StartWatchers();
  EXPECT_EQ(m_device.JournalLines(m_since),
            std::vector<std::string>{
                "CeOpenDatabaseEx \"Appointments Database\" 0 0x1 20 \"KivWnd\" 0x1 0 10"});
  EXPECT_EQ(test::TestDevice::CalendarRequests(), 1);

  ChangeCalendar();
  EXPECT_EQ(m_calendarChanges, 1);
  Send(KIVM_WATCHCALENDAR_OFF);
  ChangeCalendar();
  EXPECT_EQ(m_calendarChanges, 1);
  Send(KIVM_WATCHCALENDAR_ON);
  ChangeCalendar();
  EXPECT_EQ(m_calendarChanges, 2);
}

// Given calendar watching off at start, no request is made: a calendar
// change should not reach the handler, even after the flag is set later.
TEST_F(BackgroundWindowOnDevice, WithoutCalendarWatchingChangesAreNotHeard) {
  ASSERT_TRUE(m_window.Create());
  m_window.StartWatchers();
  EXPECT_EQ(test::TestDevice::CalendarRequests(), 0);
  ChangeCalendar();
  Send(KIVM_WATCHCALENDAR_ON);
  ChangeCalendar();
  EXPECT_EQ(m_calendarChanges, 0);
}

// Given the window gone with its process's objects, its request should be
// withdrawn, so that changes no longer look for it.
TEST_F(BackgroundWindowOnDevice, TheRequestEndsWithTheWindow) {
  SetGlobal(keys::kWatchCalendar, u"1");
  {
    BackgroundWindow window([] {});
    ASSERT_TRUE(window.Create());
    window.StartWatchers();
    EXPECT_EQ(test::TestDevice::CalendarRequests(), 1);
  }
  EXPECT_EQ(test::TestDevice::CalendarRequests(), 0);
}

// Given another "KivWnd" already on the device, the window should not be
// made a second time.
TEST_F(BackgroundWindowOnDevice, ASecondWindowIsNotMade) {
  ASSERT_TRUE(m_window.Create());
  BackgroundWindow second([] {});
  EXPECT_FALSE(second.Create());
  EXPECT_EQ(second.window(), Hwnd::None);
}

// Given the window as created, it should be a hidden dialog titled "KivWnd"
// of the template's size and style.
TEST_F(BackgroundWindowOnDevice, TheWindowIsAHiddenDialog) {
  ASSERT_TRUE(m_window.Create());
  m_window.StartWatchers();
  Hwnd hwnd = m_window.window();
  EXPECT_EQ(platform::GetWindowText(hwnd, 64), u"KivWnd");
  EXPECT_EQ(platform::GetClassName(hwnd), u"Dialog");
  EXPECT_FALSE(platform::IsWindowVisible(hwnd));
  platform::Rect rect = platform::GetWindowRect(hwnd);
  platform::DialogTemplate dialog;
  dialog.cx = 77;
  dialog.cy = 37;
  platform::Rect expected = platform::DialogUnitsToPixels(dialog);
  EXPECT_EQ(rect.right - rect.left, expected.right - expected.left);
  EXPECT_EQ(rect.bottom - rect.top, expected.bottom - expected.top);
}

// Given the radio messages in turn, the window should open one connection
// however often it is asked, and do nothing without one.
TEST_F(BackgroundWindowOnDevice, RadioMessagesKeepOneConnection) {
  ASSERT_TRUE(m_window.Create());
  m_window.StartWatchers();
  m_since = m_device.LastJournalSeq();
  Send(KIVM_WATCHPHONE_ON);
  Send(KIVM_WATCHPHONE_ON);
  Send(KIVM_WATCHCELL_ON);
  EXPECT_EQ(Count("RIL_Initialize"), 1);
  EXPECT_TRUE(m_window.radioRunning());

  Send(KIVM_WATCHPHONE_OFF);
  EXPECT_EQ(Count("RIL_Deinitialize"), 1);
  EXPECT_EQ(m_window.radio(), nullptr);
  m_since = m_device.LastJournalSeq();
  for (uint32_t message : {KIVM_RESTARTRADIO, KIVM_LOADCALLSETTINGS, KIVM_WATCHCELL_OFF}) {
    Send(message, 3);
  }
  EXPECT_EQ(m_device.JournalLines(m_since), std::vector<std::string>{});
}

// Given cell watching asked for while no connection runs, a connection
// should be opened and restarted on request.
TEST_F(BackgroundWindowOnDevice, CellWatchingOpensAndRestartsTheConnection) {
  ASSERT_TRUE(m_window.Create());
  m_since = m_device.LastJournalSeq();
  Send(KIVM_WATCHCELL_ON);
  EXPECT_EQ(Count("RIL_Initialize"), 1);
  EXPECT_EQ(Count("RIL_DevSpecific"), 1);
  Send(KIVM_RESTARTRADIO);
  EXPECT_EQ(Count("RIL_Deinitialize"), 1);
  EXPECT_EQ(Count("RIL_Initialize"), 2);
  EXPECT_TRUE(m_window.radioRunning());
}

// Given phone watching on at start, the connection should carry the current
// mode's call settings, and another mode's on request.
TEST_F(BackgroundWindowOnDevice, CallSettingsComeFromTheModeFiles) {
  SetGlobal(keys::kWatchPhone, u"1");
  SetValueIn(ModeFilePath(3), u"NbRingPickUp", u"7");
  SetValueIn(ModeFilePath(2), u"NbRingPickUp", u"4");
  ASSERT_TRUE(m_window.Create());
  m_window.StartWatchers();
  ASSERT_NE(m_window.radio(), nullptr);
  EXPECT_EQ(m_window.radio()->GetCallSettings().ringsBeforePickUp, 7);
  Send(KIVM_LOADCALLSETTINGS, 2);
  EXPECT_EQ(m_window.radio()->GetCallSettings().ringsBeforePickUp, 4);
}

// Given WM_CLOSE while a connection runs, the connection should be stopped
// and the window destroyed.
TEST_F(BackgroundWindowOnDevice, CloseStopsTheConnectionAndTheWindow) {
  SetGlobal(keys::kWatchPhone, u"1");
  ASSERT_TRUE(m_window.Create());
  Hwnd hwnd = m_window.window();
  m_window.StartWatchers();
  EXPECT_TRUE(m_window.radioRunning());
  m_since = m_device.LastJournalSeq();
  Send(platform::WM_CLOSE);
  EXPECT_EQ(Count("RIL_Deinitialize"), 1);
  EXPECT_FALSE(platform::IsWindow(hwnd));
  platform::Msg msg;
  EXPECT_FALSE(platform::GetMessage(msg));
}

}  // namespace
}  // namespace kiv
