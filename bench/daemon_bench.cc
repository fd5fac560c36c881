// Figures of the running device: how late the daemon starts a program under
// the real clock, what it costs while nothing is due, and how long a week of
// automatic switching takes under clock advance.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/run_at_time.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv::bench {
namespace {

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

constexpr std::u16string_view kWakeUp = u"\\Program Files\\Kivanta\\KivWakeUp.exe";
constexpr double kTicksPerMs = 10'000;

// User plus system time of a process so far, in milliseconds.
double CpuMs(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) {
    fields >> skipped;
  }
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return 1000.0 * static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The device time at which the daemon journaled the start of the request
// due at `due`; 0 while it has not.
platform::FileTime FiredAt(int64_t sinceSeq) {
  for (const platform::emulated::JournalEntry& entry : platform::emulated::ReadJournal(sinceSeq)) {
    if (entry.line.starts_with("RunAppAtTime ")) {
      return entry.time;
    }
  }
  return 0;
}

// Registers a request a second ahead, waits for its start: the delay.
void BM_DaemonLateness(benchmark::State& state) {
  test::TestDevice device;
  test::RunningDaemon daemon(device.root(), device.root().parent_path());
  std::vector<double> lateMs;
  for (auto _ : state) {
    int64_t since = device.LastJournalSeq();
    platform::FileTime due = platform::emulated::DeviceNow() + 10'000'000;
    platform::CeRunAppAtTime(kWakeUp, platform::FileTimeToSystemTime(due));
    platform::FileTime fired = 0;
    test::Eventually([&] { return (fired = FiredAt(since)) != 0; }, std::chrono::seconds(10));
    double late =
        fired == 0 ? 1e9 : (static_cast<double>(fired) - static_cast<double>(due)) / kTicksPerMs;
    lateMs.push_back(late);
    state.SetIterationTime(late / 1000);
    test::Eventually([&] { return device.Kivdevice({"wait-idle"}).exitCode == 0; });
  }
  std::sort(lateMs.begin(), lateMs.end());
  state.counters["median_ms"] = lateMs[lateMs.size() / 2];
  state.counters["worst_ms"] = lateMs.back();
  daemon.Stop(SIGTERM);
}
BENCHMARK(BM_DaemonLateness)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A daemon with its next request a day away, left alone for 30 s.
void BM_DaemonIdleCpu(benchmark::State& state) {
  test::TestDevice device;
  platform::CeRunAppAtTime(
      kWakeUp, platform::FileTimeToSystemTime(platform::emulated::DeviceNow() + 864'000'000'000));
  test::RunningDaemon daemon(device.root(), device.root().parent_path());
  for (auto _ : state) {
    double before = CpuMs(daemon.pid());
    std::this_thread::sleep_for(std::chrono::seconds(30));
    state.counters["cpu_ms_in_30s"] = CpuMs(daemon.pid()) - before;
  }
  daemon.Stop(SIGTERM);
}
BENCHMARK(BM_DaemonIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

// Sets "Switch Time" of a mode file.
void SetSwitchTimes(const test::TestDevice& device, int mode, const std::string& value) {
  std::u16string path = u"\\Program Files\\Kivanta\\KivModes\\KivMode";
  path += static_cast<char16_t>(u'0' + mode);
  path += u".txt";
  std::ifstream in(device.HostPath(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  const std::string empty = "<Switch Time : >";
  text.replace(text.find(empty), empty.size(), "<Switch Time : " + value + ">");
  std::ofstream(device.HostPath(path), std::ios::binary | std::ios::trunc) << text;
}

// Five modes with four time entries each: a week of clock advance.
void BM_ClockAdvanceWeek(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    test::TestDevice device;
    device.Kivdevice({"clock", "set", "2026-12-14 00:00:00"});
    device.Run("KivTools", {kStartWithoutWindow});
    for (int mode = 1; mode <= 5; ++mode) {
      std::string entries;
      for (int entry = 0; entry < 4; ++entry) {
        entries += "12345:" + std::to_string(6 + entry * 4) + ":" + std::to_string(mode * 7) + "/";
      }
      SetSwitchTimes(device, mode, entries);
    }
    device.Run("KivTools", {"ReSchedule"});
    state.ResumeTiming();
    test::CommandResult advance = device.Kivdevice({"clock", "advance", "7d"});
    state.PauseTiming();
    state.counters["starts"] =
        static_cast<double>(std::count(advance.out.begin(), advance.out.end(), '\n'));
    device.Kivdevice({"poweroff"});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClockAdvanceWeek)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kiv::bench
