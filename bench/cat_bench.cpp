// The cat's and the follower's share of a frame in play: level 0 with the cat
// walking its waypoints (its agent, its volumes, its eating check) and level
// 7 with the follower casting its ray, each beside the same level with that
// object switched off, in the same run. A steady frame should not touch the heap.

#include <benchmark/benchmark.h>

#include "app/game_components.h"
#include "bench_support.h"
#include "cat/CatMovement.h"
#include "level_world.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

void BM_CompanionFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool companion_on = state.range(1) != 0;
  const std::unique_ptr<runtime::World> opened = bench::open_level(level);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  world.step_seconds(2.0);
  platform::GameObject* companion = world.find(level == 0 ? "Levels/Level0/Cat" : "Levels/Level7/FollowerGhost");
  if (companion == nullptr) {
    state.SkipWithError("the level has no companion");
    return;
  }
  if (level == 0 && companion_on) {
    auto* cat = companion->get_component<game::CatMovement>();
    if (cat != nullptr) cat->moveCat();
  }
  companion->set_active(companion_on);
  world.step_frames(3);
  bench::Samples frames = bench::time_frames(state, world);
  frames.report(state);
}
// Arguments: level, companion on (1) or switched off (0, the baseline).
BENCHMARK(BM_CompanionFrame)->Args({0, 0})->Args({0, 1})->Args({7, 0})->Args({7, 1});

}  // namespace
