// A frame of each level the player wins by input, in play: the player
// walking on the stick, the gaze ray every frame, the touch look, the cat's
// pull in level 0, a door opening in levels 1 and 4. The baseline is the same
// level with the player standing and looking at nothing new, in the same run.
// A steady frame must not touch the heap.

#include <benchmark/benchmark.h>

#include <string>

#include "app/game_components.h"
#include "bench_support.h"
#include "level_world.h"
#include "platform/animator.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

enum class Play { standing, walking };

// The door (or other animated object) each level opens while measured.
const char* opening_of(int level) {
  switch (level) {
    case 1:
      return "Levels/Level1/BackDoor";
    case 4:
      return "Levels/Level4/JailDoor";
    default:
      return nullptr;
  }
}

void run_level(benchmark::State& state, Play play) {
  const int level = static_cast<int>(state.range(0));
  const std::unique_ptr<runtime::World> opened = bench::open_level(level);
  if (opened == nullptr) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  runtime::World& world = *opened;
  world.step_seconds(1.5);
  if (level == 0) {
    // The cat is sent off as its zone would: pulled to its goal every frame.
    if (platform::GameObject* zone = world.find("Levels/Level0/CatZone")) {
      for (const auto& c : zone->components()) platform::call_operation(*c, "catRun");
    }
  }
  if (const char* door = opening_of(level)) {
    if (platform::GameObject* d = world.find(door)) {
      if (auto* anim = d->get_component<platform::Animator>()) {
        anim->set_bool("doorOpened", true);
        anim->set_bool("jailRoomDoor", true);
      }
    }
  }
  if (play == Play::walking) {
    // The stick held forward and a pointer turning slowly on the touch field
    // (the mouse: moving it costs the bench nothing, unlike a new touch list).
    world.input().set_axis("Vertical", 1.0f);
    if (platform::GameObject* field = world.find("HUD/Controls/TouchField")) {
      world.input().set_mouse_position({1000, 500});
      world.queue_pointer_down(*field, {-1, {1000, 500}});
    }
  }
  world.step_frames(10);
  bench::Samples frames;
  float x = 1000;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    if (play == Play::walking) {
      x += 0.5f;  // 0.5 pixel a frame: a slow turn, so the walk sweeps the rooms
      world.input().set_mouse_position({x, 500});
    }
    world.step();
    frames.add(watch.lap_ns());
  }
  bench::report_allocations(state, before);
  frames.report(state);
}

void BM_PlayerLevelStanding(benchmark::State& state) { run_level(state, Play::standing); }
void BM_PlayerLevelWalking(benchmark::State& state) { run_level(state, Play::walking); }

BENCHMARK(BM_PlayerLevelStanding)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(5)->Arg(8)->Iterations(3000);
BENCHMARK(BM_PlayerLevelWalking)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(5)->Arg(8)->Iterations(3000);

}  // namespace
