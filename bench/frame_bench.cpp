// One frame of a level in play: the budget is microseconds, and a steady
// frame should not touch the heap. Allocations are counted by replacing the
// global operator new for this binary.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "allocation_count.h"
#include "app/game_components.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}

namespace bench {
std::uint64_t heap_allocations() { return allocations.load(std::memory_order_relaxed); }
}  // namespace bench

// The replacement pair is malloc/free on both sides; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_LevelFrameInPlay(benchmark::State& state) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.preferences->set_int("CurrentLevel", static_cast<int>(state.range(0)));
  runtime::World world(std::move(config));
  if (!world.open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  world.step_frames(2);
  for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  world.step_seconds(2.0);
  const auto before = allocations.load();
  for (auto _ : state) world.step();
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelFrameInPlay)->Arg(1)->Arg(5)->Arg(9);

}  // namespace
