/*
 * Measures ConfigFile on mode file 3 of the shared bench device: open, sixty reads and close
 * together, then the two halves apart, then a single write in memory. Each benchmark reaches
 * BenchDevice before it opens the file, because that call creates the data files. BM_LoadTextOnly
 * repeats the copying that BM_SetValue includes, so the difference between the two is the cost of
 * the write itself.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "common/config_file.h"

namespace kiv::bench {
namespace {

// The 55 keys of a mode file and five that its blocks hold or that it lacks.
std::vector<std::u16string> SixtyKeys(const ConfigFile& mode) {
  std::vector<std::u16string> keys;
  const std::u16string& text = mode.Text();
  for (size_t open = text.find(u"\t<"); open != std::u16string::npos && keys.size() < 55;
       open = text.find(u"\t<", open + 1)) {
    size_t colon = text.find(u" :", open);
    // Skips the tab and the bracket: in "\t<EnableTransfer : 1>" the colon mark is found at 16,
    // and 16 - 0 - 2 gives the 14 letters of the key.
    keys.push_back(text.substr(open + 2, colon - open - 2));
  }
  for (const char16_t* key : {u"Options", u"Duration", u"Wave", u"CellLacID", u"PasswordLen"}) {
    keys.push_back(key);
  }
  return keys;
}

void BM_OpenSixtyReadsClose(benchmark::State& state) {
  BenchDevice();
  const std::u16string path = ModeFilePath(3);
  ConfigFile probe;
  probe.Open(path);
  // Timings are comparable only for a file of the same size, so a different block count ends the
  // benchmark with an error instead of a figure.
  if (probe.CountNotifications() != 10) {
    state.SkipWithError("the mode file should hold ten notification blocks");
    return;
  }
  const std::vector<std::u16string> keys = SixtyKeys(probe);
  for (auto _ : state) {
    // A new object each round makes every open start from an empty state.
    ConfigFile mode;
    mode.Open(path);
    for (const std::u16string& key : keys) {
      benchmark::DoNotOptimize(mode.GetValue(key));
    }
    mode.Close();
  }
  state.counters["bytes"] = static_cast<double>(probe.Text().size());
}
BENCHMARK(BM_OpenSixtyReadsClose);

// The two halves of the figure above.
void BM_OpenClose(benchmark::State& state) {
  BenchDevice();
  const std::u16string path = ModeFilePath(3);
  for (auto _ : state) {
    ConfigFile mode;
    benchmark::DoNotOptimize(mode.Open(path));
    mode.Close();
  }
}
BENCHMARK(BM_OpenClose);

void BM_SixtyReadsInMemory(benchmark::State& state) {
  BenchDevice();
  ConfigFile mode;
  mode.Open(ModeFilePath(3));
  // Opening the file and collecting the keys stay outside the loop, so only the lookups are timed.
  const std::vector<std::u16string> keys = SixtyKeys(mode);
  for (auto _ : state) {
    for (const std::u16string& key : keys) {
      benchmark::DoNotOptimize(mode.GetValue(key));
    }
  }
}
BENCHMARK(BM_SixtyReadsInMemory);

std::u16string ModeText() {
  BenchDevice();
  ConfigFile mode;
  mode.Open(ModeFilePath(3));
  // Returns a copy, since the local object ends here.
  return mode.CopyText();
}

// Each round loads the text into a fresh object: that copy is part of the figure.
void BM_SetValue(benchmark::State& state, std::u16string key) {
  const std::u16string text = ModeText();
  for (auto _ : state) {
    ConfigFile mode;
    mode.AppendText(text);
    mode.SetValue(key, u"12345");
    benchmark::DoNotOptimize(mode.Text().data());
  }
}
BENCHMARK_CAPTURE(BM_SetValue, existing_last_key, std::u16string(u"EnableTransfer"));
BENCHMARK_CAPTURE(BM_SetValue, new_key, std::u16string(u"CellLacID"));

void BM_LoadTextOnly(benchmark::State& state) {
  const std::u16string text = ModeText();
  for (auto _ : state) {
    ConfigFile mode;
    mode.AppendText(text);
    benchmark::DoNotOptimize(mode.Text().data());
  }
}
BENCHMARK(BM_LoadTextOnly);

}  // namespace
}  // namespace kiv::bench
