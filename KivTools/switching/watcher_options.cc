/*
 * Puts a wanted set of watchers into effect in three places: the global file, the background
 * window and the wake-up program. SetWatchers settles the set first and works only from that copy,
 * so the three agree. The window is looked up by title for each message, so the settings are
 * stored even when it is not running.
 */
#include "KivTools/switching/watcher_options.h"

#include <optional>

#include "KivTools/config/global_config.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "platform/clock.h"
#include "platform/create_process.h"
#include "platform/run_at_time.h"
#include "platform/window.h"

namespace kiv {

namespace {

constexpr uint32_t kCloseWaitMilliseconds = 50;

std::u16string_view Switch(bool on) {
  return on ? u"1" : u"0";
}

// To the background window when it runs; nowhere otherwise.
void TellBackgroundWindow(uint32_t message) {
  platform::Hwnd background = FindWindowByTitle(kBackgroundWindowTitle);
  if (background != platform::Hwnd::None) {
    platform::SendMessage(background, message, 0, 0);
  }
}

}  // namespace

Watchers SettledWatchers(Watchers wanted) {
  // Wanting the cell without the phone gives neither; the calendar passes through unchanged.
  wanted.cell = wanted.cell && wanted.phone;
  return wanted;
}

void SetWatchers(Watchers wanted) {
  const Watchers watchers = SettledWatchers(wanted);
  // Stored first: the wake-up program has the cell queried at once, and
  // that check must find cell watching on.
  WriteGlobalValues({{keys::kWatchPhone, Switch(watchers.phone)},
                     {keys::kWatchCalendar, Switch(watchers.calendar)},
                     {keys::kWatchCellId, Switch(watchers.cell)}});
  TellBackgroundWindow(watchers.phone ? KIVM_WATCHPHONE_ON : KIVM_WATCHPHONE_OFF);
  TellBackgroundWindow(watchers.calendar ? KIVM_WATCHCALENDAR_ON : KIVM_WATCHCALENDAR_OFF);
  if (watchers.cell) {
    TellBackgroundWindow(KIVM_WATCHCELL_ON);
    platform::CreateProcess(WakeUpProgramPath(), u"", 0);
  } else {
    TellBackgroundWindow(KIVM_WATCHCELL_OFF);
    // An empty time registers no run and drops the pending one.
    platform::CeRunAppAtTime(WakeUpProgramPath(), std::nullopt);
  }
  if (!watchers.phone && !watchers.calendar && !watchers.cell) {
    TellBackgroundWindow(platform::WM_CLOSE);
    // The pause is taken even when no background window was found.
    platform::Sleep(kCloseWaitMilliseconds);
  }
}

}  // namespace kiv
