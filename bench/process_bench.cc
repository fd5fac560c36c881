// Whole-process timings: a Kivanta program started on a device as the
// device's launcher starts it, from spawn to exit, with its peak memory.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/emulated/clock/device_clock.h"
#include "tests/support/test_device.h"

extern char** environ;

namespace kiv::bench {
namespace {

struct ProcessRun {
  double seconds = 0;
  long peakKb = 0;
};

// Runs build/bin/<program> with the device in its environment.
ProcessRun RunOnDevice(const test::TestDevice& device, const std::string& program,
                       const std::string& commandLine) {
  std::vector<std::string> env = {
      "KIV_DEVICE=" + device.root().string(),
      "KIV_MODULE=\\Program Files\\Kivanta\\" + program + ".exe",
      "KIV_CMDLINE=" + commandLine,
  };
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string path = std::string(KIV_BIN_DIR) + "/" + program;
  char* argv[] = {path.data(), nullptr};

  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return {};
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), usage.ru_maxrss};
}

// Each run as the device sees it day to day: the data files exist and the
// background window is up; a switch to a mode starts from another one.
void BM_KivTools(benchmark::State& state, const std::string& commandLine) {
  test::TestDevice device;
  platform::emulated::SetClockFrozen({2026, 12, 3, 16, 9, 0, 0, 0});
  device.Run("KivTools", {"ReSchedule"});  // returns once the window has settled
  const bool switches = commandLine.starts_with("SetMode");
  long peakKb = 0;
  for (auto _ : state) {
    if (switches) {
      RunOnDevice(device, "KivTools", "SetMode 1");
    }
    ProcessRun run = RunOnDevice(device, "KivTools", commandLine);
    state.SetIterationTime(run.seconds);
    peakKb = std::max(peakKb, run.peakKb);
  }
  state.counters["peak_kb"] = static_cast<double>(peakKb);
  device.Kivdevice({"poweroff"});
}

// The floor: a program that only opens device.db, linked as the programs are.
void BM_OpenDeviceDbOnly(benchmark::State& state) {
  test::TestDevice device;
  for (auto _ : state) {
    state.SetIterationTime(RunOnDevice(device, "kivopendb", "").seconds);
  }
}

BENCHMARK(BM_OpenDeviceDbOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_KivTools, Nothing, std::string("Nothing"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_KivTools, EnableAutoSwitch, std::string("EnableAutoSwitch"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_KivTools, SetMode3, std::string("SetMode 3"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace kiv::bench
