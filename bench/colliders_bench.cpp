// Many colliders: a floor covered with a grid of static boxes (solid or
// trigger) that a ball rolls through, and one object that carries them all.
// What is measured is how the cost grows with the count: a frame of 0 to 100k
// static colliders against a frame of 1k in the same run, and loading (the
// scene's activation and its first frame) of 10k, 30k and 100k, per collider,
// against 10k.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench_support.h"
#include "platform/colliders.h"
#include "platform/game_object.h"
#include "platform/rigidbody.h"
#include "runtime/scene_loader.h"
#include "runtime/world.h"

namespace {

using platform::Vec3;

enum class Kind { solid, trigger };

std::unique_ptr<runtime::World> empty_world() {
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  return std::make_unique<runtime::World>(std::move(config));
}

/// The floor, `count` boxes of 0.5 on it one unit apart (a square grid around
/// the origin), and a ball on a body whose velocity the benchmark steers.
std::unique_ptr<runtime::SceneData> grid_scene(int count, Kind kind) {
  auto scene = std::make_unique<runtime::SceneData>();
  scene->name = "Grid";
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  auto floor = std::make_unique<platform::GameObject>("Floor");
  floor->transform().set_position({0, -0.5f, 0});
  floor->add_component<platform::BoxCollider>().size = {static_cast<float>(side) + 20, 1,
                                                        static_cast<float>(side) + 20};
  auto boxes = std::make_unique<platform::GameObject>("Boxes");
  for (int i = 0; i < count; ++i) {
    auto& box = boxes->create_child("Box");
    box.transform().set_position(
        {static_cast<float>(i % side - side / 2), 0.25f, static_cast<float>(i / side - side / 2)});
    auto& collider = box.add_component<platform::BoxCollider>();
    collider.size = {0.5f, 0.5f, 0.5f};
    collider.isTrigger = kind == Kind::trigger;
  }
  auto ball = std::make_unique<platform::GameObject>("Ball");
  ball->transform().set_position({0.5f, 0.3f, 0.5f});
  auto& body = ball->add_component<platform::Rigidbody>();
  body.useGravity = false;
  ball->add_component<platform::SphereCollider>().radius = 0.2f;
  scene->roots.push_back(std::move(floor));
  scene->roots.push_back(std::move(boxes));
  scene->roots.push_back(std::move(ball));
  return scene;
}

/// `count` colliders on one object (with a body when `with_body`), as a
/// compound prop or a generated wall of pieces would have.
std::unique_ptr<runtime::SceneData> one_object_scene(int count, bool with_body) {
  auto scene = std::make_unique<runtime::SceneData>();
  scene->name = "Pile";
  auto pile = std::make_unique<platform::GameObject>("Pile");
  if (with_body) pile->add_component<platform::Rigidbody>().isKinematic = true;
  for (int i = 0; i < count; ++i) {
    auto& collider = pile->add_component<platform::BoxCollider>();
    collider.center = {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)};
    collider.size = {0.5f, 0.5f, 0.5f};
  }
  scene->roots.push_back(std::move(pile));
  return scene;
}

/// A grid world at rest, its ball rolling in a circle one frame per call.
class Grid {
 public:
  Grid(int count, Kind kind) : world_(empty_world()) {
    world_->open_scene(grid_scene(count, kind));
    world_->step();
    body_ = world_->find("Ball")->get_component<platform::Rigidbody>();
  }
  runtime::World& world() { return *world_; }
  void steer() {
    const float a = static_cast<float>(frame_++ % 200) * 6.2831853f / 200.0f;
    body_->velocity = Vec3(2.0f * std::cos(a), 0, 2.0f * std::sin(a));
  }

 private:
  std::unique_ptr<runtime::World> world_;
  platform::Rigidbody* body_ = nullptr;
  int frame_ = 0;
};

// A frame with `range(0)` static colliders (0 to 100k: the cost should not
// grow with them) against one with 1k, same run.
void BM_StaticCollidersFrame(benchmark::State& state, Kind kind) {
  Grid baseline_grid(1000, kind);
  Grid grid(static_cast<int>(state.range(0)), kind);
  for (int i = 0; i < 150; ++i) {
    baseline_grid.steer();
    baseline_grid.world().step();
    grid.steer();
    grid.world().step();
  }
  bench::Samples measured;
  bench::Samples baseline;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    grid.steer();
    watch.lap_ns();
    grid.world().step();
    measured.add(watch.lap_ns());
  }
  bench::report_allocations(state, before);
  for (std::size_t i = 0; i < measured.size(); ++i) {
    baseline_grid.steer();
    watch.lap_ns();
    baseline_grid.world().step();
    baseline.add(watch.lap_ns());
  }
  state.counters["overlaps"] = static_cast<double>(grid.world().physics().overlap_count());
  measured.report(state);
  baseline.report(state, "baseline ");
  bench::report_ratios(state, measured, baseline);
}
void static_counts(benchmark::internal::Benchmark* b) {
  for (const int count : {0, 1000, 10000, 100000}) b->Arg(count);
}
BENCHMARK_CAPTURE(BM_StaticCollidersFrame, solid, Kind::solid)->Apply(static_counts)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StaticCollidersFrame, trigger, Kind::trigger)->Apply(static_counts)->Unit(benchmark::kMicrosecond);

// Loading: the scene's activation and first frame, per collider, for 10k, 30k
// and 100k in one run; the ratios are per collider against 10k (1 is linear).
template <class MakeScene>
void time_loads(benchmark::State& state, MakeScene make_scene) {
  const int counts[] = {10000, 30000, 100000};
  bench::Samples per_collider[3];
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      auto world = empty_world();
      auto scene = make_scene(counts[k]);
      bench::Stopwatch watch;
      world->open_scene(std::move(scene));
      world->step();
      per_collider[k].add(watch.lap_ns() / counts[k]);
    }
  }
  for (int k = 0; k < 3; ++k) per_collider[k].report(state, std::to_string(counts[k] / 1000) + "k ns/collider ");
  state.counters["30k/10k"] = per_collider[1].quantile(0.5) / per_collider[0].quantile(0.5);
  state.counters["100k/10k"] = per_collider[2].quantile(0.5) / per_collider[0].quantile(0.5);
}

void BM_LoadStaticGrid(benchmark::State& state, Kind kind) {
  time_loads(state, [kind](int count) { return grid_scene(count, kind); });
}
BENCHMARK_CAPTURE(BM_LoadStaticGrid, solid, Kind::solid)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadStaticGrid, trigger, Kind::trigger)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LoadOneObject(benchmark::State& state, bool with_body) {
  time_loads(state, [with_body](int count) { return one_object_scene(count, with_body); });
}
BENCHMARK_CAPTURE(BM_LoadOneObject, static, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadOneObject, body, true)->Iterations(3)->Unit(benchmark::kMillisecond);

// Changes to colliders on one object: one of them switched off and on again
// every frame (50 frames), for 10k, 30k and 100k on the object; the ratios are
// per collider against 10k (1: a change costs in proportion to the object).
void BM_OneObjectChangeEveryFrame(benchmark::State& state, bool with_body) {
  const int counts[] = {10000, 30000, 100000};
  bench::Samples per_collider[3];
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      auto world = empty_world();
      world->open_scene(one_object_scene(counts[k], with_body));
      world->step();
      auto* toggled = world->find("Pile")->get_component<platform::BoxCollider>();
      bench::Stopwatch watch;
      for (int frame = 0; frame < 50; ++frame) {
        toggled->set_enabled(frame % 2 != 0);
        world->step();
      }
      per_collider[k].add(watch.lap_ns() / 50 / counts[k]);
    }
  }
  for (int k = 0; k < 3; ++k) per_collider[k].report(state, std::to_string(counts[k] / 1000) + "k ns/collider ");
  state.counters["30k/10k"] = per_collider[1].quantile(0.5) / per_collider[0].quantile(0.5);
  state.counters["100k/10k"] = per_collider[2].quantile(0.5) / per_collider[0].quantile(0.5);
}
BENCHMARK_CAPTURE(BM_OneObjectChangeEveryFrame, static, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneObjectChangeEveryFrame, body, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
