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

  // Off, and the hazards' tweens ended, which would otherwise run on.
  bench::frames_against_baseline(state, world, [&] {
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
  });
}
BENCHMARK(BM_HazardFrame)->Arg(3)->Arg(9)->ArgName("level");

}  // namespace
