#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "runtime/sqlite_preference_store.h"

namespace {

namespace fs = std::filesystem;
using runtime::SqlitePreferenceStore;

// A scratch directory for one benchmark's store, removed afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("prefs-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
    fs::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file() const { return (path_ / "preferences.sqlite").string(); }

 private:
  fs::path path_;
};

// Opens a file-backed store, or marks the benchmark as failed if it ended up
// somewhere else (a silent in-memory fallback would make the numbers lie).
std::unique_ptr<SqlitePreferenceStore> open_file_store(benchmark::State& state, const ScratchDir& dir) {
  std::string report;
  auto store = SqlitePreferenceStore::open(dir.file(), &report);
  if (store->path() != dir.file() || !report.empty()) state.SkipWithError(report.c_str());
  return store;
}

// A volume slider being dragged: a new value for the same key every frame,
// each one committed to the file.
void BM_SetFloatChangingValue(benchmark::State& state) {
  ScratchDir dir("set-float");
  auto store = open_file_store(state, dir);
  float value = 0.0f;
  for (auto _ : state) {
    value = value < 1.0f ? value + 1.0f / 1024.0f : 0.0f;
    store->set_float("audio.master_volume", value);
  }
  if (!store->last_error().empty()) state.SkipWithError(store->last_error().c_str());
}
BENCHMARK(BM_SetFloatChangingValue);

// The slider held still: the same value every frame, which never reaches SQLite.
void BM_SetFloatUnchangedValue(benchmark::State& state) {
  ScratchDir dir("set-float-same");
  auto store = open_file_store(state, dir);
  for (auto _ : state) store->set_float("audio.master_volume", 0.5f);
  if (!store->last_error().empty()) state.SkipWithError(store->last_error().c_str());
}
BENCHMARK(BM_SetFloatUnchangedValue);

// A settings read among a realistic number of keys.
void BM_GetInt(benchmark::State& state) {
  ScratchDir dir("get-int");
  auto store = open_file_store(state, dir);
  for (int i = 0; i < 200; ++i) store->set_int("setting." + std::to_string(i), i);
  store->set_int("graphics.quality", 2);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("graphics.quality"));
}
BENCHMARK(BM_GetInt);

}  // namespace

namespace {

// 10,000 committed writes one by one, each timed: the tail is what a player
// feels as a dropped frame. Arg 1 is the baseline of a checkpoint inside
// every 1,000th write (what SQLite's automatic checkpoint does); arg 0 leaves
// checkpoints to the scene changes, as the engine does.
void BM_PreferenceWriteTail(benchmark::State& state) {
  const bool checkpoint_in_writes = state.range(0) != 0;
  ScratchDir dir("write-tail");
  auto store = open_file_store(state, dir);
  bench::Samples writes(20000);
  int value = 0;
  for (auto _ : state) {
    bench::Stopwatch watch;
    store->set_int("progress.counter", ++value);
    if (checkpoint_in_writes && value % 1000 == 0) store->checkpoint();
    writes.add(watch.lap_ns());
  }
  if (!store->last_error().empty()) state.SkipWithError(store->last_error().c_str());
  writes.report(state, "", true);
}
BENCHMARK(BM_PreferenceWriteTail)->Arg(1)->Arg(0)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
