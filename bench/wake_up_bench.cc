// A scheduled wake-up as a whole process: KivTools "AppRunAtTime" on a
// device with seven modes of seven time entries and three calendar rules
// each, and two hundred appointments, against a start that does nothing.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

// Times complete KivTools processes from spawn to exit, with the command line handed over in the
// environment. BM_WakeUp creates a TestDevice, lets FillDevice write settings, mode files and
// appointments, and then starts KivTools once per iteration on that same device. Filling stays
// outside the reported time, since the benchmarks take the duration RunKivTools returns. After the
// loop the pending wake-up request becomes a counter that shows whether the calendar took part.
extern char** environ;

namespace kiv::bench {
namespace {

constexpr int kAppointments = 200;
constexpr platform::FileTime kHour = 36'000'000'000;

// The measured time covers process creation, the run and the wait for its end. A start that fails
// gives 0 seconds.
double RunKivTools(const test::TestDevice& device, const std::string& commandLine) {
  std::vector<std::string> env = {
      "KIV_DEVICE=" + device.root().string(),
      "KIV_MODULE=\\Program Files\\Kivanta\\KivTools.exe",
      "KIV_CMDLINE=" + commandLine,
  };
  // The pointers refer into the strings of env, so env must not grow or change after this loop;
  // posix_spawn finds the end of the list by the null pointer.
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string path = std::string(KIV_BIN_DIR) + "/KivTools";
  char* argv[] = {path.data(), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetValue(std::u16string_view path, std::u16string_view key, std::u16string_view value) {
  ConfigFile file;
  // A file that cannot be opened starts from the default mode text, and the save below then
  // creates it.
  if (!file.Open(path)) {
    file.AppendText(DefaultModeText(3));
  }
  file.SetValue(key, value);
  platform::SaveTextFile(path, file.CopyText());
}

// Wednesday 16 December 2026, 09:00: due entries switch to mode 2 when asked.
void FillDevice(bool entryDue) {
  platform::SystemTime now{2026, 12, 3, 16, 9, 0, 0, 0};
  platform::emulated::SetClockFrozen(now);
  CreateDataFiles();
  // No background window: every start ends, so it can be timed.
  SetValue(GlobalConfigPath(), u"WatchCalendar", u"0");
  SetValue(GlobalConfigPath(), u"WatchPhone", u"0");
  for (int mode = 1; mode <= 7; ++mode) {
    std::u16string entries;
    for (int entry = 0; entry < 7; ++entry) {
      // Mode 3, entry 1 gives 12:15. The earliest of these times is 10:05 (mode 1, entry 0), later
      // than the first appointment at 09:30.
      entries += Format(u"1234567:%d:%d/", {10 + 2 * entry, 5 * mode});
    }
    if (entryDue && mode == 2) {
      entries = u"3:9:0/" + entries;
    }
    SetValue(ModeFilePath(mode), u"Switch Time", entries);
    SetValue(ModeFilePath(mode), u"Calendar Rule", u"1:2:Work/4:-1:Travel/5:0:/");
  }
  // Half an hour after the frozen 09:00, then an hour-long appointment every three hours: the
  // last, i = 199, starts 597 hours after the first.
  const platform::FileTime start = platform::SystemTimeToFileTime(now) + kHour / 2;
  for (int i = 0; i < kAppointments; ++i) {
    platform::emulated::Appointment appointment;
    appointment.subject = u"Appointment " + ToText(i);
    appointment.start = start + static_cast<platform::FileTime>(i) * 3 * kHour;
    appointment.end = appointment.start + kHour;
    appointment.busyStatus = i % 4;
    appointment.categories = i % 2 ? u"Work, Personal" : u"Personal";
    platform::emulated::AddAppointment(appointment);
  }
}

void BM_WakeUp(benchmark::State& state, const std::string& commandLine, bool entryDue) {
  test::TestDevice device;
  FillDevice(entryDue);
  for (auto _ : state) {
    state.SetIterationTime(RunKivTools(device, commandLine));
  }
  // 930 when the first appointment (09:30) decided the wake-up: the
  // calendar was read.
  for (const auto& request : platform::emulated::PendingRunAtTime()) {
    const platform::SystemTime wake = platform::FileTimeToSystemTime(request.time);
    state.counters["next_wake_hhmm"] = wake.hour * 100 + wake.minute;
  }
}

// Manual time is needed because the work is done in a child process, whose CPU time is not part of
// this one's.
BENCHMARK_CAPTURE(BM_WakeUp, Nothing, std::string("Nothing"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_WakeUp, AppRunAtTime, std::string("AppRunAtTime"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_WakeUp, ReSchedule, std::string("ReSchedule"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
// Same command as AppRunAtTime, but mode 2 holds an entry for 9:00, the minute the clock is frozen
// at.
BENCHMARK_CAPTURE(BM_WakeUp, AppRunAtTimeSwitching, std::string("AppRunAtTime"), true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace kiv::bench
