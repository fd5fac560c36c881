// Helpers for the device tests of the automatic switches: data file values,
// the clock, and how many modes were applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/emulated/device_clock.h"
#include "platform/emulated/device_db.h"
#include "platform/file.h"

namespace kiv::test {

// Thursday 5 March 2026.
inline constexpr platform::SystemTime kThursday{2026, 3, 4, 5, 7, 4, 9, 0};

inline const std::u16string kGlobalText =
    u"<Kivanta>\n\t<DefaultMode : 3>\n\t<WatchCalendar : 1>\n\t<WatchPhone : 1>\n"
    u"\t<WatchCellID : 0>\n\t<SwitchCalendar : 1>\n\t<SwitchCellID : 0>\n\t<SwitchTime : 1>\n"
    u"\t<SwitchOption : 1>\n\t<SwitchMode : -1>\n\t<VarIrezaDPad : 1>\n<\\Kivanta>";

inline void SetGlobal(std::u16string_view key, std::u16string_view value) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  global.SetValue(key, value);
  global.Save();
}

inline std::u16string Global(std::u16string_view key) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  return global.GetValue(key);
}

inline void SetModeValue(int mode, std::u16string_view key, std::u16string_view value) {
  ConfigFile file;
  if (!file.Open(ModeFilePath(mode))) {
    // Modes 6 and 7 have no default: they start as a copy of mode 3.
    file.AppendText(DefaultModeText(3));
  }
  file.SetValue(key, value);
  platform::SaveTextFile(ModeFilePath(mode), file.CopyText());
}

// Every mode's value of one key emptied, the global file at its default.
inline void ResetSwitchFiles(std::u16string_view key) {
  platform::SaveTextFile(GlobalConfigPath(), kGlobalText);
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    if (ConfigFile().Open(ModeFilePath(mode))) {
      SetModeValue(mode, key, u"");
    }
  }
}

// A local time from its fields, with its weekday filled in.
inline platform::SystemTime MakeLocalTime(int year, int month, int day, int hour, int minute,
                                          int second = 5, int milliseconds = 0) {
  platform::SystemTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.milliseconds = milliseconds;
  return platform::FileTimeToSystemTime(platform::SystemTimeToFileTime(time));
}

inline void SetClock(int year, int month, int day, int hour, int minute, int second) {
  platform::emulated::SetClockFrozen(MakeLocalTime(year, month, day, hour, minute, second));
}

// The calendar store as a device whose database is damaged would leave it.
// The session ends here: it holds the device database while open.
inline bool BreakCalendarStore() {
  std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
  return db && db->Exec("DROP TABLE IF EXISTS appointment; CREATE TABLE appointment(x INTEGER);");
}

// How often the event log records a mode application.
inline int CountApplications(std::string_view log) {
  int count = 0;
  for (size_t at = log.find("Apply Mode"); at != std::string_view::npos;
       at = log.find("Apply Mode", at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace kiv::test
