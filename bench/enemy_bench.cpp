// The enemy's cost in a level frame: level 1 in play with the enemy
// patrolling (its three sight rays every physics step, its state step, the
// agent, the mover and its animator), against the same frame with the
// enemy's behaviour switched off, in the same run. Chasing: the player stands
// in its sight at the far end of the patrol.

#include <benchmark/benchmark.h>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/component.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

enum Mode { without_enemy = 0, patrolling = 1 };

void BM_EnemyLevelFrame(benchmark::State& state) {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.preferences->set_int("CurrentLevel", 1);
  runtime::World world(std::move(config));
  if (!world.open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  world.step_frames(2);
  for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  world.step_seconds(7.0);  // past the handover and the enemy's 5-second start
  auto sights = world.find_components("EnemySightNew");
  if (state.range(0) == without_enemy) {
    for (auto* s : sights) s->set_enabled(false);
  }
  world.step_seconds(1.0);
  bench::Samples frames;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    world.step();
    frames.add(watch.lap_ns());
  }
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
  frames.report(state);
}
BENCHMARK(BM_EnemyLevelFrame)->Arg(without_enemy)->Arg(patrolling);

}  // namespace
