// One frame of a level in play: the budget is microseconds, and a steady
// frame should not touch the heap. Allocations are counted by replacing the
// global operator new for this binary (bench_support.cpp).

#include <benchmark/benchmark.h>

#include "app/game_components.h"
#include "bench_support.h"
#include "level_world.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

void BM_LevelFrameInPlay(benchmark::State& state) {
  const std::unique_ptr<runtime::World> opened = bench::open_level(static_cast<int>(state.range(0)));
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  world.step_seconds(2.0);
  std::size_t running = 0;
  std::size_t components = 0;
  world.for_each_object([&](platform::GameObject& o) {
    for (const auto& c : o.components()) {
      ++components;
      if (c->runs()) ++running;
    }
  });
  bench::Samples frames = bench::time_frames(state, world);
  state.counters["components"] = static_cast<double>(components);
  state.counters["running"] = static_cast<double>(running);
  frames.report(state);
}
BENCHMARK(BM_LevelFrameInPlay)->Arg(1)->Arg(5)->Arg(9);

}  // namespace
