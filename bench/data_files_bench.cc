/*
 * Times the building of notification blocks in memory, and CreateDataFiles both with its files
 * removed and with them in place. All three use the shared bench device, so each sets up the state
 * it needs.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "KivTools/config/data_files.h"
#include "KivTools/config/notification_blocks.h"
#include "bench/bench_device.h"
#include "common/install_folder.h"

namespace kiv::bench {
namespace {

void BM_AddDeviceNotifications(benchmark::State& state) {
  BenchDevice();
  const std::u16string modeWithoutBlocks = DefaultModeText(3);
  int added = 0;
  for (auto _ : state) {
    ConfigFile mode;
    // The call below changes the object, so each round reloads the text without blocks.
    mode.AppendText(modeWithoutBlocks);
    added = AddDeviceNotifications(mode);
  }
  state.counters["events"] = added;
}
BENCHMARK(BM_AddDeviceNotifications);

// A first start: the data files are removed (untimed) before each round.
void BM_CreateDataFilesFirstStart(benchmark::State& state) {
  const std::filesystem::path folder = BenchDevice().HostPath(GetInstallFolder());
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* name : {"KivModes", "KivIcons", "KivLang", "KivCallFilter", "KivLog.txt"}) {
      // A name that does not exist is no error for remove_all, so the first round needs no special
      // case.
      std::filesystem::remove_all(folder / name);
    }
    state.ResumeTiming();
    CreateDataFiles();
  }
}
BENCHMARK(BM_CreateDataFilesFirstStart)->Unit(benchmark::kMillisecond);

// The usual start: every file is there and only opened.
void BM_CreateDataFilesFilesPresent(benchmark::State& state) {
  BenchDevice();
  // Puts the files in place whichever benchmarks ran before.
  CreateDataFiles();
  for (auto _ : state) {
    CreateDataFiles();
  }
}
BENCHMARK(BM_CreateDataFilesFilesPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kiv::bench
