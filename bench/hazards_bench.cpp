// Hazards and launchers in a level in play, each against the same level's
// frames with them switched off, measured in the same run: level 3 with its
// corridor of hazards moving (eleven tweens and three spins a frame), level 9
// with its two launchers throwing skulls. The projectiles are reused, never
// made; a touch starts a timed routine (its frame is the one allocation a
// touch may cost), so allocations are counted per frame over the whole run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/game_components.h"
#include "bench_support.h"
#include "level_world.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/tweens.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

void BM_HazardFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::unique_ptr<runtime::World> opened = bench::open_level(level);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  world.step_seconds(3.0);  // handed over; the first launches are out
  const char* piece_paths[2] = {level == 3 ? "Levels/Level3/Hazards" : "Levels/Level9/LauncherLeft",
                                level == 3 ? nullptr : "Levels/Level9/LauncherRight"};

  bench::Samples with;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    world.step();
    with.add(watch.lap_ns());
  }
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocation_count() - before), benchmark::Counter::kAvgIterations);

  // Off, and the hazards' tweens ended, which would otherwise run on.
  const auto end_tweens = [](auto& self, platform::GameObject& o) -> void {
    platform::tweens().cancel(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) self(self, o.child(static_cast<std::ptrdiff_t>(i)));
  };
  for (const char* path : piece_paths) {
    if (path == nullptr) continue;
    if (platform::GameObject* o = world.find(path)) {
      end_tweens(end_tweens, *o);
      o->set_active(false);
    }
  }
  bench::Samples without;
  world.step();
  watch.lap_ns();
  for (std::size_t i = 0; i < with.size(); ++i) {
    world.step();
    without.add(watch.lap_ns());
  }
  with.report(state);
  without.report(state, "baseline ");
  state.counters["p50 ratio"] = with.quantile(0.5) / std::max(1.0, without.quantile(0.5));
  state.counters["p99 ratio"] = with.quantile(0.99) / std::max(1.0, without.quantile(0.99));
}
BENCHMARK(BM_HazardFrame)->Arg(3)->Arg(9)->ArgName("level");

}  // namespace
