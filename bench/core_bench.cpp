// The engine core's costs that grow with what exists rather than with what is
// due: sleeping and ending routines, starting one, spawning and destroying
// objects, world transform reads, background loads, reference resolution at
// load. Each reports p50/p99/max of its samples (ns) next to Google
// Benchmark's mean.

#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <string>
#include <thread>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/routine.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Routine;

// A component with no steps of its own, like most of a level's props.
class Inert final : public Component {};

Routine sleep_long() { co_await platform::wait_seconds(1e9); }
Routine one_frame() { co_await platform::next_frame(); }
Routine at_once() { co_return; }

runtime::WorldConfig bare_config() {
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  return config;
}

/// A world whose scene is one root "Root" holding `objects` children with one
/// Inert component each.
std::unique_ptr<runtime::World> world_with_objects(std::size_t objects) {
  auto world = std::make_unique<runtime::World>(bare_config());
  auto scene = std::make_unique<runtime::SceneData>();
  scene->name = "Bench";
  auto root = std::make_unique<GameObject>("Root");
  root->add_component<Inert>();
  for (std::size_t i = 0; i < objects; ++i) root->create_child("O" + std::to_string(i)).add_component<Inert>();
  scene->roots.push_back(std::move(root));
  world->open_scene(std::move(scene));
  world->step_frames(2);
  return world;
}

Component& root_component(runtime::World& world) { return *world.find("Root")->components().front(); }

// A frame with N routines asleep in a long timed wait.
void BM_SleepingRoutines(benchmark::State& state) {
  auto world = world_with_objects(0);
  Component& owner = root_component(*world);
  for (std::int64_t i = 0; i < state.range(0); ++i) owner.start_routine("sleep", sleep_long());
  world->step_frames(2);
  bench::Samples frames = bench::time_frames(state, *world);
  frames.report(state);
}
BENCHMARK(BM_SleepingRoutines)->Arg(0)->Arg(1000)->Arg(10000);

// The frame in which N routines of one owner all end.
void BM_OwnerEndsRoutines(benchmark::State& state) {
  auto world = world_with_objects(0);
  Component& owner = root_component(*world);
  bench::Samples frames;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int64_t i = 0; i < state.range(0); ++i) owner.start_routine("frame", one_frame());
    state.ResumeTiming();
    bench::Stopwatch watch;
    world->step();
    frames.add(watch.lap_ns());
  }
  if (owner.routine_count() != 0) state.SkipWithError("routines did not end");
  frames.report(state);
}
BENCHMARK(BM_OwnerEndsRoutines)->Arg(1000)->Arg(10000)->Iterations(30);

// Starting (and ending) a routine against bare coroutines of the same body,
// measured in alternating batches of the same run: one whose frame comes from
// the global heap as the language gives it, and one with the routine's own
// frame allocation (what the scheduler adds on top of the frame).
constexpr int batch = 1000;

struct PlainCoroutine {
  struct promise_type {
    PlainCoroutine get_return_object() {
      return PlainCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};
PlainCoroutine plain_at_once() { co_return; }

void BM_RoutineStart(benchmark::State& state) {
  auto world = world_with_objects(0);
  Component& owner = root_component(*world);
  bench::Samples starts;
  bench::Samples plain;
  bench::Samples pooled;
  std::uint64_t start_allocations = 0;
  for (auto _ : state) {
    auto before = bench::allocation_count();
    bench::Stopwatch watch;
    for (int i = 0; i < batch; ++i) owner.start_routine("now", at_once());
    starts.add(watch.lap_ns() / batch);
    start_allocations += bench::allocation_count() - before;
    watch.lap_ns();
    for (int i = 0; i < batch; ++i) {
      PlainCoroutine c = plain_at_once();
      c.handle.resume();
      c.handle.destroy();
    }
    plain.add(watch.lap_ns() / batch);
    for (int i = 0; i < batch; ++i) {
      Routine r = at_once();
      Routine::Handle h = r.release();
      h.resume();
      h.destroy();
    }
    pooled.add(watch.lap_ns() / batch);
  }
  state.counters["allocations/start"] =
      benchmark::Counter(static_cast<double>(start_allocations) / batch, benchmark::Counter::kAvgIterations);
  starts.report(state);
  plain.report(state, "bare ");
  pooled.report(state, "pooled bare ");
  state.counters["p50 ratio"] = starts.quantile(0.5) / plain.quantile(0.5);
  state.counters["p99 ratio"] = starts.quantile(0.99) / plain.quantile(0.99);
  state.counters["p50 ratio pooled"] = starts.quantile(0.5) / pooled.quantile(0.5);
}
BENCHMARK(BM_RoutineStart);

// Frames among N components: one that spawns an object, one that destroys it,
// and an idle one for comparison.
void BM_SpawnDestroy(benchmark::State& state) {
  auto world = world_with_objects(static_cast<std::size_t>(state.range(0)));
  GameObject& root = *world->find("Root");
  bench::Samples spawn;
  bench::Samples destroy;
  bench::Samples idle;
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    bench::Stopwatch watch;
    GameObject& o = root.create_child("Spawned");
    o.add_component<Inert>();
    world->step();
    spawn.add(watch.lap_ns());
    platform::destroy_now(o);
    world->step();
    destroy.add(watch.lap_ns());
    world->step();
    idle.add(watch.lap_ns());
  }
  bench::report_allocations(state, before, "allocations/cycle");
  spawn.report(state, "spawn_");
  destroy.report(state, "destroy_");
  idle.report(state, "idle_");
}
BENCHMARK(BM_SpawnDestroy)->Arg(1000)->Arg(10000);

// A world position and rotation read at the end of a chain of `depth` objects
// when nothing moved.
void BM_WorldTransformRead(benchmark::State& state) {
  GameObject root("Root");
  GameObject* leaf = &root;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    leaf = &leaf->create_child("C" + std::to_string(i));
    leaf->transform().set_local_position({1, 0, 0});
    leaf->transform().set_local_rotation(platform::euler({0, 10, 0}));
  }
  bench::Samples reads;
  for (auto _ : state) {
    bench::Stopwatch watch;
    for (int i = 0; i < batch; ++i) {
      benchmark::DoNotOptimize(leaf->transform().position());
      benchmark::DoNotOptimize(leaf->transform().rotation());
    }
    reads.add(watch.lap_ns() / batch);
  }
  reads.report(state);
}
BENCHMARK(BM_WorldTransformRead)->Arg(1)->Arg(8)->Arg(16);

// The same read right after the chain's root moved (a cache has to recompute).
void BM_WorldTransformReadAfterMove(benchmark::State& state) {
  GameObject root("Root");
  GameObject* leaf = &root;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    leaf = &leaf->create_child("C" + std::to_string(i));
    leaf->transform().set_local_position({1, 0, 0});
  }
  bench::Samples reads;
  float x = 0;
  for (auto _ : state) {
    bench::Stopwatch watch;
    for (int i = 0; i < batch; ++i) {
      root.transform().set_local_position({x += 0.001f, 0, 0});
      benchmark::DoNotOptimize(leaf->transform().position());
    }
    reads.add(watch.lap_ns() / batch);
  }
  reads.report(state);
}
BENCHMARK(BM_WorldTransformReadAfterMove)->Arg(1)->Arg(8)->Arg(16);

// Every frame of a background load of GamePlay from GamePlay, from the
// request to the frame that switches scenes, timed on the main thread. Arg:
// milliseconds between frames (untimed), as a game's frame pacing gives the
// reader time; 0 runs the frames back to back.
void BM_BackgroundLoadFrames(benchmark::State& state) {
  app::register_all_components();
  runtime::World world(bare_config());
  if (!world.open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  world.step_frames(2);
  const auto pause = std::chrono::milliseconds(state.range(0));
  bench::Samples frames;
  bench::Samples switches;
  for (auto _ : state) {
    const auto changes = world.scene_changes();
    bench::Stopwatch watch;
    auto load = world.load_in_background("GamePlay");
    while (world.scene_changes() == changes) {
      world.step();
      const double ns = watch.lap_ns();
      (world.scene_changes() == changes ? frames : switches).add(ns);
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
      watch.lap_ns();
    }
    world.step();  // start steps of the new scene
    watch.lap_ns();
  }
  frames.report(state, "loading_");
  switches.report(state, "switch_");
}
BENCHMARK(BM_BackgroundLoadFrames)->Arg(0)->Arg(16)->Iterations(30)->Unit(benchmark::kMicrosecond);

// Building a scene of `roots` root objects, each referring to another root.
std::string scene_with_roots(std::int64_t roots) {
  std::string text = R"({"format": 1, "name": "Wide", "objects": [)";
  for (std::int64_t i = 0; i < roots; ++i) {
    if (i > 0) text += ',';
    text += R"({"name": "O)" + std::to_string(i) +
            R"(", "components": [{"class": "CameraPathAnimator", "fields": {"camera": "O)" +
            std::to_string(roots - 1 - i) + R"("}}]})";
  }
  text += "]}";
  return text;
}

void BM_ParseWideScene(benchmark::State& state) {
  app::register_all_components();
  const std::string text = scene_with_roots(state.range(0));
  bench::Samples builds;
  for (auto _ : state) {
    bench::Stopwatch watch;
    runtime::SceneLoadResult result = runtime::parse_scene(text, "wide.json");
    builds.add(watch.lap_ns());
    if (!result.ok()) state.SkipWithError(result.error_text().c_str());
  }
  state.counters["ns/object"] = builds.quantile(0.5) / static_cast<double>(state.range(0));
  builds.report(state);
}
BENCHMARK(BM_ParseWideScene)->Arg(213)->Arg(2130)->Arg(21300)->Unit(benchmark::kMillisecond);

}  // namespace
