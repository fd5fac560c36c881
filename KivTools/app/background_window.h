// The hidden window "KivWnd": it keeps the radio connection and the calendar
// watch alive between user actions, in whichever process of the main program
// first found it missing. Other processes reach it only by its title.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "KivTools/ui/dialog_window.h"
#include "common/mode_windows.h"
#include "platform/calendar_db.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace kiv {

class RadioConnection;

// What a change of the calendar is meant to cause while calendar watching
// is on: the next automatic wake-up is worked out again.
void OnCalendarChanged();

class BackgroundWindow : public WindowOfKind<BackgroundWindow> {
 public:
  using CalendarChangeHandler = std::function<void()>;

  explicit BackgroundWindow(CalendarChangeHandler onCalendarChanged = OnCalendarChanged);
  BackgroundWindow(const BackgroundWindow&) = delete;
  BackgroundWindow& operator=(const BackgroundWindow&) = delete;
  ~BackgroundWindow();

  // Creates the window, starts the watchers and handles messages until the
  // window is closed; returns at once when another "KivWnd" exists.
  void Run();
  // The hidden window without its watchers; false when another "KivWnd"
  // exists or no window can be made.
  bool Create();
  // Reads the watcher keys of the global configuration file once.
  void StartWatchers();

  bool radioRunning() const { return m_radioRunning; }
  bool calendarWatched() const { return m_calendarWatched; }
  RadioConnection* radio() const { return m_radio.get(); }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  static bool ChangesTheRadio(uint32_t message);
  platform::LResult HandleRadioMessage(uint32_t message);
  void StartRadio();
  void StopRadio();
  void Close();

  CalendarChangeHandler m_onCalendarChanged;
  bool m_changingRadio = false;
  bool m_radioRunning = false;
  bool m_calendarWatched = false;
  std::unique_ptr<RadioConnection> m_radio;
  std::optional<platform::CeDatabase> m_calendar;
};

// Last step of every start of the main program: becomes the background
// process, until "KivWnd" is closed, when no "KivWnd" exists and calendar or
// phone watching is on.
void EnsureBackgroundWindow();

}  // namespace kiv
