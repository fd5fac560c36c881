#include "KivWakeUp/wake_up.h"

#include <cstdint>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "platform/create_process.h"
#include "platform/file.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "platform/run_at_time.h"
#include "platform/window.h"

namespace kiv {

namespace {

constexpr int64_t kTicksPerHour = 60 * static_cast<int64_t>(kTicksPerMinute);
// The last moment of year 9999: the device keeps no later date.
platform::FileTime LatestTime() {
  // The third field is the weekday, so the 31 stands fourth.
  return platform::SystemTimeToFileTime({9999, 12, 0, 31, 23, 59, 59, 999});
}

std::u16string ReadStoredInterval() {
  ConfigFile file;
  file.Open(CellIdFilePath());
  std::u16string value = file.GetValue(keys::kTimeInterval);
  file.Close();
  return value;
}

bool SwitchLeftRecorded() {
  platform::NamedLock noSwitchRuns(SwitchLockName());
  return platform::MappedFile::CanOpen(SwitchRecordPath());
}

}  // namespace

std::optional<platform::FileTime> WakeUpInterval(std::u16string_view stored) {
  size_t colon = stored.find(u':');
  if (colon == std::u16string_view::npos) {
    return kDefaultWakeUpInterval;
  }
  int64_t hours = ReadsAs(stored.substr(0, colon));
  // Only the first colon splits: "1:2:3" passes "2:3" on, which reads as 2 and gives 62 minutes.
  int64_t minutes = ReadsAs(stored.substr(colon + 1));
  // Wide enough for any two ints: a huge negative value still means "too
  // short", a huge positive one "too far".
  __int128 ticks = static_cast<__int128>(hours) * kTicksPerHour +
                   static_cast<__int128>(minutes) * static_cast<int64_t>(kTicksPerMinute);
  if (ticks < static_cast<__int128>(kMinimumWakeUpInterval)) {
    return kMinimumWakeUpInterval;
  }
  if (ticks > static_cast<__int128>(INT64_MAX)) {
    return std::nullopt;
  }
  return static_cast<platform::FileTime>(ticks);
}

std::optional<platform::SystemTime> NextWakeUp(const platform::SystemTime& now,
                                               std::u16string_view stored) {
  std::optional<platform::FileTime> interval = WakeUpInterval(stored);
  platform::FileTime start = platform::SystemTimeToFileTime(now);
  platform::FileTime latest = LatestTime();
  // Comparing with the room left until the latest date avoids an addition that could overflow. The
  // check on start comes first so that the difference cannot fall below zero.
  if (!interval || start > latest || *interval > latest - start) {
    return std::nullopt;
  }
  return platform::FileTimeToSystemTime(start + *interval);
}

int RunWakeUp() {
  std::optional<platform::SystemTime> next =
      NextWakeUp(platform::GetLocalTime(), ReadStoredInterval());
  if (next) {
    platform::CeRunAppAtTime(platform::GetModuleFileName(), next);
  }
  platform::Hwnd window = FindWindowByTitle(kBackgroundWindowTitle);
  if (window != platform::Hwnd::None) {
    platform::SendMessage(window, KIVM_RESTARTRADIO, 0, 0);
  }
  // A switch of mode cut short is the main program's to complete: a record
  // still there once no switch runs (a running one keeps its record until
  // its end). An empty record is none.
  if (SwitchLeftRecorded()) {
    platform::CreateProcess(MainProgramPath(), u"ReSchedule", platform::CREATE_NEW_CONSOLE);
  }
  return 0;
}

}  // namespace kiv
