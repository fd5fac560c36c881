// Helpers for the device tests of the automatic switches: data file values,
// the clock, and how many modes were applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "KivTools/config/data_files.h"
#include "KivTools/config/global_test_util.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/named_lock.h"
#include "tests/support/test_device.h"

namespace kiv::test {

// Thursday 5 March 2026.
inline constexpr platform::SystemTime kThursday{2026, 3, 4, 5, 7, 4, 9, 0};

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
  platform::SaveTextFile(GlobalConfigPath(), kDefaultGlobalText);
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
  test::TestDevice::FreezeClock(MakeLocalTime(year, month, day, hour, minute, second));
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

// Whether a switch holds the switch lock now: another thread, as another
// process would, cannot take it without waiting.
inline bool SwitchLockHeld() {
  bool taken = false;
  std::thread([&taken] {
    taken = platform::NamedLock(SwitchLockName(), platform::LockWait::Never).Taken();
  }).join();
  return !taken;
}

}  // namespace kiv::test
