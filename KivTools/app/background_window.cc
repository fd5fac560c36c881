#include "KivTools/app/background_window.h"

#include "KivTools/config/event_log.h"
#include "KivTools/phone/radio_connection.h"
#include "KivTools/switching/time_switch.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "platform/create_process.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr uint32_t kDialogStyle = 0x80C00048;
constexpr platform::Rect kDialogRect{0, 0, 77, 37};
constexpr uint32_t kCalendarRequestParam = 10;

// The window procedure reaches the one background window of this process
// through this reference.
BackgroundWindow* g_backgroundWindow = nullptr;

LResult BackgroundWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (g_backgroundWindow == nullptr) {
    return 0;
  }
  return g_backgroundWindow->HandleMessage(hwnd, message, wParam, lParam);
}

bool IsOn(const ConfigFile& global, std::u16string_view key) {
  return global.GetValue(key) == u"1";
}

}  // namespace

void OnCalendarChanged() {
  ScheduleNextWakeUp(EventLog());
}

BackgroundWindow::BackgroundWindow(CalendarChangeHandler onCalendarChanged)
    : m_onCalendarChanged(std::move(onCalendarChanged)) {}

BackgroundWindow::~BackgroundWindow() {
  StopRadio();
  if (platform::IsWindow(m_window)) {
    platform::DestroyWindow(m_window);
  }
  if (g_backgroundWindow == this) {
    g_backgroundWindow = nullptr;
  }
}

void BackgroundWindow::Run() {
  if (!Create()) {
    return;
  }
  StartWatchers();
  platform::Msg msg;
  while (platform::GetMessage(msg)) {
    platform::TranslateMessage(msg);
    platform::DispatchMessage(msg);
  }
}

bool BackgroundWindow::Create() {
  g_backgroundWindow = this;
  // Another process may have won the race since the caller looked.
  if (FindWindowByTitle(kBackgroundWindowTitle) != Hwnd::None) {
    return false;
  }
  Hwnd hwnd = platform::CreateWindow(
      platform::WindowParams{u"Dialog", std::u16string(kBackgroundWindowTitle), kDialogStyle,
                             Hwnd::None, kDialogRect, BackgroundWindowProc});
  if (hwnd == Hwnd::None) {
    return false;
  }
  // A dialog is initialised by its creation; plain windows are not.
  platform::SendMessage(hwnd, WM_INITDIALOG, 0, 0);
  return true;
}

void BackgroundWindow::StartWatchers() {
  platform::ShowWindow(m_window, false);
  ConfigFile global;
  global.Open(GlobalConfigPath());
  if (IsOn(global, keys::kWatchCalendar)) {
    m_calendarWatched = true;
    m_calendar = platform::CeOpenDatabaseEx(
        platform::kAppointmentsDatabase, 0, platform::CEDB_AUTOINCREMENT,
        platform::CeNotifyRequest{20, m_window, platform::CEDB_EXNOTIFICATION, 0,
                                  kCalendarRequestParam});
  }
  if (IsOn(global, keys::kWatchPhone)) {
    m_radioRunning = true;
    m_radio = std::make_unique<RadioConnection>();
    m_radio->LoadCallSettings(ReadsAs(global.GetValue(keys::kDefaultMode)));
    m_radio->Start();
  }
  if (IsOn(global, keys::kWatchCellId)) {
    platform::CreateProcess(WakeUpProgramPath(), u"", platform::CREATE_NEW_CONSOLE);
  }
  global.Close();
}

LResult BackgroundWindow::HandleMessage(Hwnd hwnd, uint32_t message, WParam, LParam lParam) {
  switch (message) {
    case platform::WM_CLOSE:
      Close(hwnd);
      break;
    case WM_INITDIALOG:
      m_window = hwnd;
      platform::SetWindowText(hwnd, kBackgroundWindowTitle);
      break;
    case WM_DBNOTIFICATION:
      if (m_calendarWatched && m_onCalendarChanged) {
        m_onCalendarChanged();
      }
      break;
    case KIVM_WATCHPHONE_ON:
      StartRadio();
      break;
    case KIVM_WATCHCALENDAR_ON:
      m_calendarWatched = true;
      break;
    case KIVM_WATCHPHONE_OFF:
      StopRadio();
      break;
    case KIVM_WATCHCALENDAR_OFF:
      m_calendarWatched = false;
      break;
    case KIVM_LOADCALLSETTINGS:
      if (m_radio) {
        m_radio->LoadCallSettings(static_cast<int>(lParam));
      }
      break;
    case KIVM_WATCHCELL_ON:
      StartRadio();
      if (m_radio) {
        m_radio->SetCellReporting(CellReporting::On);
      }
      break;
    case KIVM_WATCHCELL_OFF:
      if (m_radio) {
        m_radio->SetCellReporting(CellReporting::Off);
      }
      break;
    case KIVM_RESTARTRADIO:
      if (m_radio) {
        m_radio->Stop();
        m_radio->Start();
      }
      break;
    default:
      // The colour messages are answered by the dialog toolkit's
      // conventions once it exists; 0 until then, as for any other number.
      break;
  }
  return 0;
}

void BackgroundWindow::StartRadio() {
  if (m_radioRunning) {
    return;
  }
  m_radioRunning = true;
  m_radio = std::make_unique<RadioConnection>();
  m_radio->Start();
}

void BackgroundWindow::StopRadio() {
  m_radioRunning = false;
  if (m_radio) {
    m_radio->Stop();
    m_radio.reset();
  }
}

void BackgroundWindow::Close(Hwnd hwnd) {
  StopRadio();
  platform::DestroyWindow(hwnd);
  m_window = Hwnd::None;
  platform::PostQuitMessage(0);
}

void EnsureBackgroundWindow() {
  if (FindWindowByTitle(kBackgroundWindowTitle) != Hwnd::None) {
    return;
  }
  ConfigFile global;
  global.Open(GlobalConfigPath());
  bool watching = IsOn(global, keys::kWatchCalendar) || IsOn(global, keys::kWatchPhone);
  global.Close();
  if (!watching) {
    return;
  }
  BackgroundWindow window;
  window.Run();
}

}  // namespace kiv
