/*
 * Runs a modal dialog whose check boxes mirror "1" and "0" values in the global configuration and
 * the event log file. OnInit creates the controls and then ticks them from the files; afterwards a
 * click arrives through OnMessage and OnCommand, which writes the new state straight away. The
 * three watcher boxes are handled as one set, since the state of one can change another. Turning
 * on cell watching also swaps the upper part of the dialog for a time picker until the interval is
 * saved.
 */
#include "KivTools/ui/switch_options.h"

#include <string>

#include "KivTools/config/data_files.h"
#include "KivTools/config/event_log.h"
#include "KivTools/config/global_config.h"
#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/switching/watcher_options.h"
#include "KivTools/ui/control_styles.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/controls.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr size_t kTextField = 50;

std::u16string_view Switch(bool on) {
  return on ? u"1" : u"0";
}

// Exactly "1" counts as on; any other text leaves the box unticked.
bool IsOn(const ConfigFile& file, std::u16string_view key) {
  return file.GetValue(key) == u"1";
}

// Opens the language file for this one text, for titles that change after the dialog has been
// built. The result owns its text, so it stays valid once the file object is gone.
std::u16string Translated(std::u16string_view english) {
  ConfigFile language = OpenLanguage();
  return TranslateToField(language, english, kTextField);
}

}  // namespace

void RunSwitchOptions() {
  SwitchOptionsDialog dialog;
  dialog.Run();
}

SwitchOptionsDialog::SwitchOptionsDialog()
    : WindowOfKind({kToolsDialog, FullScreenSteps::KeepInputPanelHideStart,
                    kHideTaskBarInputButtonAndStart}) {}

void SwitchOptionsDialog::Run() {
  RunModal();
}

// The controls must exist before their ticks can be set, so both groups are created first.
void SwitchOptionsDialog::OnInit() {
  CreateWatcherGroup();
  CreateSwitchGroup();
  ConfigFile global;
  global.Open(GlobalConfigPath());
  SetChecked(m_phone, IsOn(global, keys::kWatchPhone));
  SetChecked(m_cell, IsOn(global, keys::kWatchCellId));
  SetChecked(m_calendar, IsOn(global, keys::kWatchCalendar));
  SetChecked(m_allowCalendar, IsOn(global, keys::kSwitchCalendar));
  SetChecked(m_allowTime, IsOn(global, keys::kSwitchTime));
  SetChecked(m_allowCell, IsOn(global, keys::kSwitchCellId));
  ConfigFile log;
  // If the log file cannot be opened, one with the default content is saved and the log box keeps
  // the unticked state it was created with.
  if (!log.Open(EventLogPath())) {
    FillDefaultContent(log);
    log.Save();
    return;
  }
  SetChecked(m_log, IsOn(log, keys::kLogMessages));
}

void SwitchOptionsDialog::CreateWatcherGroup() {
  ConfigFile language = OpenLanguage();
  auto text = [&](std::u16string_view english) {
    return TranslateToField(language, english, kTextField);
  };
  // This title is kept in a member because ShowIntervalView changes its text.
  m_upperTitle =
      AddControl(platform::kStaticClass, text(u"Handle options"), kStaticTabStop, 30, 5, 150, 19);
  m_phone = AddControl(platform::kButtonClass, text(u"Handle Phone Events"), kMultiLineCheckBox, 30,
                       23, 185, 20);
  m_cell = AddControl(platform::kButtonClass, text(u"Handle CellID Events"), kMultiLineCheckBox, 40,
                      43, 170, 20);
  m_calendar = AddControl(platform::kButtonClass, text(u"Handle Calendar Events"),
                          kMultiLineCheckBox, 30, 63, 185, 20);
  // The date and time picker class has to be registered before a control of that class can be
  // created.
  platform::InitCommonControlsEx(platform::ICC_DATE_CLASSES);
  m_interval = AddControl(platform::kDateTimePickClass, u"", kTimePicker, 70, 33, 100, 18);
  platform::DateTimeSetFormat(m_interval, u"HH:mm");
  // The picker needs a complete, valid date as well as a time, so today's date is kept and just
  // the time is replaced, giving 00:05.
  platform::SystemTime fiveMinutes = platform::GetLocalTime();
  fiveMinutes.hour = 0;
  fiveMinutes.minute = 5;
  fiveMinutes.second = 0;
  fiveMinutes.milliseconds = 0;
  platform::DateTimeSetSystemTime(m_interval, fiveMinutes);
  // The picker and "Validate" share the area of the watcher boxes, so they start hidden and appear
  // when ShowIntervalView swaps the two sets.
  platform::ShowWindow(m_interval, false);
  m_validate = AddControl(platform::kButtonClass, text(u"Validate"), kPushButton, 80, 58, 80, 20);
  platform::ShowWindow(m_validate, false);
  AddControl(platform::kButtonClass, u"", kGroupBox, 20, -5, 200, 95);
}

// Handles are kept for the boxes and "Close", which are compared with the sender of a command; the
// title and frames are never touched again.
void SwitchOptionsDialog::CreateSwitchGroup() {
  ConfigFile language = OpenLanguage();
  auto text = [&](std::u16string_view english) {
    return TranslateToField(language, english, kTextField);
  };
  AddControl(platform::kStaticClass, text(u"Switches Options"), kStaticTabStop, 30, 95, 150, 19);
  m_allowCalendar = AddControl(platform::kButtonClass, text(u"Allow Calendar Based"),
                               kMultiLineCheckBox, 30, 115, 180, 20);
  m_allowTime = AddControl(platform::kButtonClass, text(u"Allow Time Based"), kMultiLineCheckBox,
                           30, 135, 180, 20);
  m_allowCell = AddControl(platform::kButtonClass, text(u"Allow CellID Based"), kMultiLineCheckBox,
                           30, 155, 180, 20);
  AddControl(platform::kButtonClass, u"", kGroupBox, 20, 85, 200, 95);
  m_log = AddControl(platform::kButtonClass, text(u"Activate Log Messages"), kMultiLineCheckBox, 30,
                     188, 180, 18);
  AddControl(platform::kButtonClass, u"", kGroupBox, 20, 175, 200, 36);
  m_close = AddControl(platform::kButtonClass, text(u"Close"), kPushButton, 80, 215, 80, 20);
}

LResult SwitchOptionsDialog::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    Close();
  } else if (message == platform::WM_COMMAND && !Closing()) {
    // A command carries the handle of its control in lParam. Once closing has begun, commands are
    // dropped so that a late click writes nothing.
    OnCommand(static_cast<Hwnd>(lParam));
  }
  return 0;
}

void SwitchOptionsDialog::OnCommand(Hwnd from) {
  // Handles of controls not yet created are None too, so without this check a command that has no
  // control could match one of them.
  if (from == Hwnd::None) {
    return;
  }
  if (from == m_close) {
    Close();
  } else if (from == m_log) {
    // The box has already changed when its command arrives, so its current tick is the new value
    // to write.
    SetLogMessages(IsChecked(m_log) ? LogSwitch::On : LogSwitch::Off);
  } else if (from == m_allowCalendar) {
    WriteGlobalValue(keys::kSwitchCalendar, Switch(IsChecked(m_allowCalendar)));
  } else if (from == m_allowTime) {
    WriteGlobalValue(keys::kSwitchTime, Switch(IsChecked(m_allowTime)));
  } else if (from == m_allowCell) {
    WriteGlobalValue(keys::kSwitchCellId, Switch(IsChecked(m_allowCell)));
  } else if (from == m_validate) {
    SaveInterval();
  } else if (from == m_phone || from == m_calendar || from == m_cell) {
    // The interval is asked for when cell watching really starts. With the phone box unticked,
    // UpdateWatchers takes the cell tick away again, so there is no interval to set.
    if (from == m_cell && IsChecked(m_phone) && IsChecked(m_cell)) {
      ShowIntervalView(true);
    }
    UpdateWatchers();
  }
}

// Passes the three ticks through SettledWatchers and applies the result as a whole. For example,
// with phone off, calendar on and cell just ticked, the settled set has cell off and calendar on.
void SwitchOptionsDialog::UpdateWatchers() {
  const Watchers watchers = SettledWatchers(
      {.phone = IsChecked(m_phone), .calendar = IsChecked(m_calendar), .cell = IsChecked(m_cell)});
  // The settled set may differ from what was clicked, so the cell box is corrected to show what is
  // then applied.
  SetChecked(m_cell, watchers.cell);
  SetWatchers(watchers);
}

// Swaps between the watcher boxes and the interval picker, which occupy the same space. "Close" is
// hidden with the boxes, leaving "Validate" as the button that leads back.
void SwitchOptionsDialog::ShowIntervalView(bool intervalView) {
  platform::SetWindowText(m_upperTitle,
                          Translated(intervalView ? u"CellID Time Interval" : u"Handle options"));
  for (Hwnd watcherView : {m_phone, m_calendar, m_cell, m_close}) {
    platform::ShowWindow(watcherView, !intervalView);
  }
  platform::ShowWindow(m_interval, intervalView);
  platform::ShowWindow(m_validate, intervalView);
}

void SwitchOptionsDialog::SaveInterval() {
  std::optional<platform::SystemTime> time = platform::DateTimeGetSystemTime(m_interval);
  // Without a time from the picker, the interval falls back to the initial five minutes.
  const int hours = time ? time->hour : 0;
  const int minutes = time ? time->minute : 5;
  ConfigFile cells;
  cells.Open(CellIdFilePath());
  // The numbers are written without leading zeros, so 00:05 is stored as "0:5".
  cells.SetValue(keys::kTimeInterval, ToText(hours) + u":" + ToText(minutes));
  cells.Save();
  ShowIntervalView(false);
}

}  // namespace kiv
