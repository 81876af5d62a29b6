// The guidance pieces in a level in play: a frame with the countdown running
// (level 2, past its expiry), with the paw-print waves running (level 0), and while an
// information line is being typed (level 4), each against the same level's
// frame without that piece, measured in the same run. Steady frames should
// not touch the heap; a wave's start (every NextRound x Speed seconds) and a
// typing's start create a routine and may.

#include <benchmark/benchmark.h>

#include <string>

#include "app/game_components.h"
#include "bench_support.h"
#include "enemy/MyTimer.h"
#include "flow/GameManager.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

enum Piece : int { countdown = 0, paw_prints = 1, typing = 2 };

int level_of(int piece) { return piece == countdown ? 2 : (piece == paw_prints ? 0 : 4); }

void BM_GuidanceFrame(benchmark::State& state) {
  const int piece = static_cast<int>(state.range(0));
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.preferences->set_int("CurrentLevel", level_of(piece));
  runtime::World world(std::move(config));
  if (!world.open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  world.step_frames(2);
  for (auto* story : world.find_components("soryTeller")) platform::call_operation(*story, "continueBtn");
  for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  world.step_seconds(2.0);
  game::GameManager& gm = *game::GameManager::instance;
  platform::GameObject* switched = piece == countdown ? gm.mytimer.get() : world.find("Levels/Level0/Footprints");
  if (piece == countdown) {
    // Measured past its expiry, the heaviest steady path: every phase step
    // runs each frame (the chase itself started once, before measuring).
    switched->set_active(true);
    world.step();
    switched->need_component<game::MyTimer>().textCount = 0.01f;
    world.step();
  }
  // One character a frame at 0.02 s; long enough for every iteration.
  const std::string line(1u << 18, 'x');
  if (piece == typing) gm.loadInformation(line);

  // The baseline: the same level and frames without the piece.
  bench::frames_against_baseline(state, world, [&] {
    if (piece == typing) {
      gm.stop_all_routines();
    } else if (switched != nullptr) {
      switched->set_active(false);
    }
  });
}
BENCHMARK(BM_GuidanceFrame)->Arg(countdown)->Arg(paw_prints)->Arg(typing)->ArgName("piece");

}  // namespace
