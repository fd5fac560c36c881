/*
 * Hosts the program's hidden window and the message loop that keeps its process alive.
 * EnsureBackgroundWindow decides from the global configuration whether the window is wanted; Run
 * then creates it, starts the watchers and handles messages until a quit message arrives. Later
 * changes come in as messages: OnMessage handles the calendar flag itself and passes radio changes
 * to HandleRadioMessage, one at a time. StopRadio ends the connection, and both Close and the
 * destructor go through it.
 */
#include "KivTools/app/background_window.h"

#include "KivTools/config/event_log.h"
#include "KivTools/phone/radio_connection.h"
#include "KivTools/resources/resources.h"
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

constexpr uint32_t kCalendarRequestParam = 10;

// The text must be exactly "1": "0", "01" or "yes" all read as off.
bool IsOn(const ConfigFile& global, std::u16string_view key) {
  return global.GetValue(key) == u"1";
}

}  // namespace

void OnCalendarChanged() {
  ScheduleNextWakeUp(EventLog());
}

BackgroundWindow::BackgroundWindow(CalendarChangeHandler onCalendarChanged)
    : WindowOfKind({kBackgroundDialog, FullScreenSteps::None, std::nullopt}),
      m_onCalendarChanged(std::move(onCalendarChanged)) {}

// After Close the window is already destroyed and the connection gone, so both steps must cope
// with having nothing left to do.
BackgroundWindow::~BackgroundWindow() {
  StopRadio();
  if (platform::IsWindow(window())) {
    platform::DestroyWindow(window());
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
  // Another process may have won the race since the caller looked.
  if (FindWindowByTitle(kBackgroundWindowTitle) != Hwnd::None) {
    return false;
  }
  return CreateModeless() != Hwnd::None;
}

void BackgroundWindow::OnInit() {
  platform::SetWindowText(window(), kBackgroundWindowTitle);
}

void BackgroundWindow::StartWatchers() {
  platform::ShowWindow(window(), false);
  ConfigFile global;
  global.Open(GlobalConfigPath());
  if (IsOn(global, keys::kWatchCalendar)) {
    m_calendarWatched = true;
    // The open database carries the notification request, so m_calendar has to be kept for as long
    // as changes are to be heard.
    m_calendar = platform::CeOpenDatabaseEx(
        platform::kAppointmentsDatabase, 0, platform::CEDB_AUTOINCREMENT,
        platform::CeNotifyRequest{20, window(), platform::CEDB_EXNOTIFICATION, 0,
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

// Has to agree with the cases of HandleRadioMessage, which sees no other messages. WM_CLOSE
// belongs here because Close stops the radio.
bool BackgroundWindow::ChangesTheRadio(uint32_t message) {
  return message == platform::WM_CLOSE || message == KIVM_WATCHPHONE_ON ||
         message == KIVM_WATCHPHONE_OFF || message == KIVM_WATCHCELL_ON ||
         message == KIVM_WATCHCELL_OFF || message == KIVM_RESTARTRADIO;
}

LResult BackgroundWindow::OnMessage(uint32_t message, WParam wParam, LParam lParam) {
  // Stopping the connection serves the sends that reach this window while
  // its radio thread ends; one of them (the wake-up helper's restart, say)
  // must not stop the same connection again from inside: it is handled
  // once the change in progress is done.
  if (ChangesTheRadio(message)) {
    if (m_changingRadio) {
      // The sender gets its 0 before the change is made. A KIVM_RESTARTRADIO that arrives while
      // KIVM_WATCHPHONE_OFF is stopping the radio is posted, and when its turn comes it finds no
      // connection and does nothing.
      platform::PostMessage(window(), message, wParam, lParam);
      return 0;
    }
    m_changingRadio = true;
    LResult result = HandleRadioMessage(message);
    m_changingRadio = false;
    return result;
  }
  switch (message) {
    case WM_DBNOTIFICATION:
      if (m_calendarWatched && m_onCalendarChanged) {
        m_onCalendarChanged();
      }
      break;
    case KIVM_WATCHCALENDAR_ON:
      // Sets the flag alone. The database request is made in StartWatchers, so a window started
      // with calendar watching off stays deaf to changes.
      m_calendarWatched = true;
      break;
    case KIVM_WATCHCALENDAR_OFF:
      m_calendarWatched = false;
      break;
    case KIVM_LOADCALLSETTINGS:
      if (m_radio) {
        m_radio->LoadCallSettings(static_cast<int>(lParam));
      }
      break;
    default:
      break;
  }
  return 0;
}

LResult BackgroundWindow::HandleRadioMessage(uint32_t message) {
  switch (message) {
    case platform::WM_CLOSE:
      Close();
      break;
    case KIVM_WATCHPHONE_ON:
      StartRadio();
      break;
    case KIVM_WATCHPHONE_OFF:
      StopRadio();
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
        // Restarts the same object, so a pointer obtained from radio() stays valid.
        m_radio->Stop();
        m_radio->Start();
      }
      break;
    default:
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

// The radio stops first because stopping it still serves sends to this window. The quit message
// then ends the loop in Run.
void BackgroundWindow::Close() {
  StopRadio();
  platform::DestroyWindow(window());
  platform::PostQuitMessage(0);
}

void EnsureBackgroundWindow() {
  if (FindWindowByTitle(kBackgroundWindowTitle) != Hwnd::None) {
    return;
  }
  ConfigFile global;
  global.Open(GlobalConfigPath());
  // Cell watching does not count here: with the other two keys at "0" the process ends and no
  // wake-up helper is started.
  bool watching = IsOn(global, keys::kWatchCalendar) || IsOn(global, keys::kWatchPhone);
  global.Close();
  if (!watching) {
    return;
  }
  BackgroundWindow window;
  window.Run();
}

}  // namespace kiv
