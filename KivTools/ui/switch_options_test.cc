#include "KivTools/ui/switch_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KivTools/config/event_log.h"
#include "KivTools/ui/window_test_util.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "platform/controls.h"
#include "platform/file.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr uint32_t kStopRecording = platform::WM_USER + 1;

// A stand-in background window "KivWnd" on a thread of its own that keeps
// the watcher messages and the close message it gets.
class RecordingBackgroundWindow {
 public:
  // reaction runs on the window's thread for every message it keeps.
  explicit RecordingBackgroundWindow(std::function<void()> reaction = nullptr)
      : m_reaction(std::move(reaction)) {
    std::promise<Hwnd> made;
    std::future<Hwnd> ready = made.get_future();
    m_thread = std::thread([this, &made] {
      platform::WindowParams params;
      params.className = u"Dialog";
      params.title = u"KivWnd";
      params.proc = [this](Hwnd hwnd, uint32_t message, platform::WParam, platform::LParam) {
        if (message == kStopRecording) {
          platform::DestroyWindow(hwnd);
          platform::PostQuitMessage(0);
        } else if ((message >= KIVM_WATCHPHONE_ON && message <= KIVM_WATCHCELL_OFF &&
                    message != KIVM_LOADCALLSETTINGS) ||
                   message == platform::WM_CLOSE) {
          // The started wake-up program's own message is not the dialog's.
          {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(message);
          }
          if (m_reaction) {
            m_reaction();
          }
        }
        return platform::LResult{0};
      };
      made.set_value(platform::CreateWindow(std::move(params)));
      platform::Msg msg;
      while (platform::GetMessage(msg)) {
        platform::DispatchMessage(msg);
      }
    });
    m_window = ready.get();
  }
  ~RecordingBackgroundWindow() {
    platform::PostMessage(m_window, kStopRecording, 0, 0);
    m_thread.join();
  }
  // The messages since the last call.
  std::vector<uint32_t> Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_messages, {});
  }

 private:
  std::function<void()> m_reaction;
  std::mutex m_mutex;
  std::vector<uint32_t> m_messages;
  Hwnd m_window = Hwnd::None;
  std::thread m_thread;
};

class SwitchOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
    test::KeepModes({1, 2, 3});
  }
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([] {
      RunSwitchOptions();
      return int64_t{0};
    });
  }
  static bool IsChecked(const DialogDriver& driver, std::u16string_view text) {
    return platform::ButtonGetCheck(driver.ControlWithText(text)) == platform::BST_CHECKED;
  }

  test::TestDevice m_device;
};

constexpr std::u16string_view kPhone = u"Handle Phone Events";
constexpr std::u16string_view kCell = u"Handle CellID Events";
constexpr std::u16string_view kCalendar = u"Handle Calendar Events";
const std::string kStartWakeUp =
    "CreateProcess \"\\Program Files\\Kivanta\\KivWakeUp.exe\" \"\" 0x0";
const std::string kCancelWakeUp =
    "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" cancel";

// Given the watcher keys, a click on a watcher box should send the
// background window all three watcher messages in order, write the keys,
// start or cancel the wake-up program, and close the background window
// when every watcher is off.
TEST_F(SwitchOptionsTest, AWatcherClickTellsTheBackgroundWindow) {
  const struct {
    const char* given;
    std::u16string phone, cell, calendar;
    std::u16string_view click;
    std::vector<uint32_t> messages;
    std::u16string watchPhone, watchCell, watchCalendar;
    std::string wakeUp;
  } cases[] = {
      {"calendar checked while the cell box is",
       u"1",
       u"1",
       u"0",
       kCalendar,
       {KIVM_WATCHPHONE_ON, KIVM_WATCHCALENDAR_ON, KIVM_WATCHCELL_ON},
       u"1",
       u"1",
       u"1",
       kStartWakeUp},
      {"phone unchecked",
       u"1",
       u"1",
       u"1",
       kPhone,
       {KIVM_WATCHPHONE_OFF, KIVM_WATCHCALENDAR_ON, KIVM_WATCHCELL_OFF},
       u"0",
       u"0",
       u"1",
       kCancelWakeUp},
      {"cell checked without phone",
       u"0",
       u"0",
       u"1",
       kCell,
       {KIVM_WATCHPHONE_OFF, KIVM_WATCHCALENDAR_ON, KIVM_WATCHCELL_OFF},
       u"0",
       u"0",
       u"1",
       kCancelWakeUp},
      {"the last watcher unchecked",
       u"0",
       u"0",
       u"1",
       kCalendar,
       {KIVM_WATCHPHONE_OFF, KIVM_WATCHCALENDAR_OFF, KIVM_WATCHCELL_OFF, platform::WM_CLOSE},
       u"0",
       u"0",
       u"0",
       kCancelWakeUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    test::SetGlobal(keys::kWatchPhone, c.phone);
    test::SetGlobal(keys::kWatchCellId, c.cell);
    test::SetGlobal(keys::kWatchCalendar, c.calendar);
    RecordingBackgroundWindow background;
    auto driver = Open();
    m_device.NewJournalLines();
    driver->Tap(driver->ControlWithText(c.click));
    EXPECT_THAT(background.Take(), ElementsAreArray(c.messages));
    EXPECT_EQ(test::Global(keys::kWatchPhone), c.watchPhone);
    EXPECT_EQ(test::Global(keys::kWatchCellId), c.watchCell);
    EXPECT_EQ(test::Global(keys::kWatchCalendar), c.watchCalendar);
    EXPECT_THAT(m_device.NewJournalLines(), Contains(c.wakeUp));
    EXPECT_EQ(IsChecked(*driver, kCell), c.watchCell == u"1");
    driver->Tap(driver->ControlWithText(u"Close"));
    driver->Result();
  }
}

// Given no background window, the clicks should still write the keys.
TEST_F(SwitchOptionsTest, WorksWithoutABackgroundWindow) {
  test::SetGlobal(keys::kWatchCalendar, u"1");
  auto driver = Open();
  driver->Tap(driver->ControlWithText(kCalendar));
  EXPECT_EQ(test::Global(keys::kWatchCalendar), u"0");
  driver->Tap(driver->ControlWithText(kCalendar));
  EXPECT_EQ(test::Global(keys::kWatchCalendar), u"1");
  driver->Close();
  driver->Result();
}

// Given the cell box checked while the phone box is, the interval view
// should replace the watcher view until "Validate" writes the interval
// without leading zeros.
TEST_F(SwitchOptionsTest, AsksForTheCellIntervalWhenCellWatchingStarts) {
  test::SetGlobal(keys::kWatchPhone, u"1");
  test::SetGlobal(keys::kWatchCellId, u"0");
  auto driver = Open();
  Hwnd picker = driver->Controls(platform::kDateTimePickClass).at(0);
  EXPECT_FALSE(platform::IsWindowVisible(picker));
  driver->Tap(driver->ControlWithText(kCell));
  Hwnd title = driver->Controls(platform::kStaticClass).at(0);
  EXPECT_EQ(platform::GetWindowText(title, 100), u"CellID Time Interval");
  EXPECT_TRUE(platform::IsWindowVisible(picker));
  EXPECT_FALSE(platform::IsWindowVisible(driver->ControlWithText(u"Close")));
  EXPECT_FALSE(platform::IsWindowVisible(driver->ControlWithText(kPhone)));
  EXPECT_EQ(test::Global(keys::kWatchCellId), u"1");
  driver->Tap(driver->ControlWithText(u"Validate"));
  ConfigFile cells;
  cells.Open(CellIdFilePath());
  EXPECT_EQ(cells.GetValue(keys::kTimeInterval), u"0:5");
  EXPECT_EQ(platform::GetWindowText(title, 100), u"Handle options");
  EXPECT_FALSE(platform::IsWindowVisible(picker));
  EXPECT_TRUE(platform::IsWindowVisible(driver->ControlWithText(u"Close")));
  driver->Tap(driver->ControlWithText(u"Close"));
  driver->Result();
}

// Given the switch permissions and the log switch, each box should show
// its key and write it at once.
TEST_F(SwitchOptionsTest, WritesTheSwitchPermissionsAndTheLogSwitch) {
  test::SetGlobal(keys::kSwitchCalendar, u"1");
  test::SetGlobal(keys::kSwitchTime, u"0");
  test::SetGlobal(keys::kSwitchCellId, u"1");
  auto driver = Open();
  EXPECT_TRUE(IsChecked(*driver, u"Allow Calendar Based"));
  EXPECT_FALSE(IsChecked(*driver, u"Allow Time Based"));
  EXPECT_FALSE(IsChecked(*driver, u"Activate Log Messages"));
  driver->Tap(driver->ControlWithText(u"Allow Calendar Based"));
  driver->Tap(driver->ControlWithText(u"Allow Time Based"));
  driver->Tap(driver->ControlWithText(u"Allow CellID Based"));
  driver->Tap(driver->ControlWithText(u"Activate Log Messages"));
  EXPECT_EQ(test::Global(keys::kSwitchCalendar), u"0");
  EXPECT_EQ(test::Global(keys::kSwitchTime), u"1");
  EXPECT_EQ(test::Global(keys::kSwitchCellId), u"0");
  ConfigFile log;
  log.Open(EventLogPath());
  EXPECT_EQ(log.GetValue(keys::kLogMessages), u"1");
  EXPECT_TRUE(EventLog().enabled());
  driver->Close();
  driver->Result();
}

// Given the background window running in a cell, checking the cell box
// should log that cell at once: the wake-up program it starts has the cell
// queried afresh, and that check must find cell watching on.
TEST_F(SwitchOptionsTest, CheckingTheCellBoxLogsTheCurrentCell) {
  ASSERT_EQ(m_device.Kivdevice({"radio", "cell", "100", "300"}).exitCode, 0);
  ASSERT_EQ(m_device.Run("KivTools", {"Boot"}), 0);
  auto driver = Open();
  driver->Tap(driver->ControlWithText(kCell));
  EXPECT_TRUE(test::Eventually([] {
    std::optional<std::vector<uint8_t>> log = platform::ReadFileBytes(CellIdFilePath());
    return log &&
           std::string(log->begin(), log->end()).find("8:0 : 100-300\r\n") != std::string::npos;
  }));
  driver->Tap(driver->ControlWithText(u"Validate"));
  driver->Tap(driver->ControlWithText(u"Close"));
}

// Given a background window that switches the mode when told of a watcher
// (as a cell report may make it), the watcher keys and its switch should
// both be kept: the dialog does not tell it while holding stale text.
TEST_F(SwitchOptionsTest, AWatcherClickKeepsWhatTheBackgroundWindowWrites) {
  test::SetGlobal(keys::kWatchCalendar, u"0");
  RecordingBackgroundWindow background([] { WriteGlobalValue(keys::kDefaultMode, u"2"); });
  auto driver = Open();
  driver->Tap(driver->ControlWithText(kCalendar));
  EXPECT_THAT(background.Take(), Contains(KIVM_WATCHCALENDAR_ON));
  EXPECT_EQ(test::Global(keys::kWatchCalendar), u"1");
  EXPECT_EQ(test::Global(keys::kDefaultMode), u"2");
  driver->Close();
  driver->Result();
}

// Given another change of the same file under way, each click should wait
// for it and then change the file as that change left it, so that neither
// is lost.
TEST_F(SwitchOptionsTest, ClicksWaitForOtherChangesOfTheirFile) {
  const struct {
    std::u16string_view box;
    std::u16string file;
    std::u16string_view key;  // what the click writes: "1"
    std::u16string_view otherKey;
  } cases[] = {
      {kCalendar, GlobalConfigPath(), keys::kWatchCalendar, keys::kDefaultMode},
      {kPhone, GlobalConfigPath(), keys::kWatchPhone, keys::kSwitchMode},
      {u"Allow Time Based", GlobalConfigPath(), keys::kSwitchTime, keys::kDefaultMode},
      {u"Activate Log Messages", EventLogPath(), keys::kLogMessages, u"Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box.begin(), c.box.end()));
    test::KeepModes({1, 2, 3});
    for (std::u16string_view key : {keys::kWatchCalendar, keys::kWatchPhone, keys::kSwitchTime}) {
      test::SetGlobal(key, u"0");
    }
    auto driver = Open();
    Hwnd box = driver->ControlWithText(c.box);
    ConfigFile other;
    other.Open(c.file, ConfigFile::Access::Change);
    std::thread click([&] { driver->Tap(box); });
    EXPECT_TRUE(test::Eventually([&] { return test::TestDevice::ChangeLockWaiters(c.file) == 1; }));
    other.SetValue(c.otherKey, u"2");
    other.Save();
    click.join();
    ConfigFile file;
    file.Open(c.file);
    EXPECT_EQ(file.GetValue(c.key), u"1");
    EXPECT_EQ(file.GetValue(c.otherKey), u"2");
    file.Close();
    driver->Close();
    driver->Result();
  }
}

}  // namespace
}  // namespace kiv
