// A frame with the animation facilities busy: 50 animators whose state
// machines switch state every 0.1 s and fire an event every 0.05 s (and, in
// the posed variant, turn and move their objects and a child each), the
// thirteen ping-pong tweens of a hazard corridor, and a held on-screen stick.
// The baseline is the same scene with plain animators (no controller), no
// tweens and the stick idle, measured in the same run. A steady frame should
// not touch the heap.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

class BenchTicker final : public platform::Component {
 public:
  int ticks = 0;
  void tick() { ++ticks; }
  static void describe(platform::ClassBuilder<BenchTicker>& c) { c.operation("tick", &BenchTicker::tick); }
};

constexpr int kAnimators = 50;
constexpr int kTweens = 13;

const char* kController = R"({"format": 1, "layers": [{"states": [
  {"name": "A", "length": 0.1, "events": [{"time": 0.5, "call": "tick"}], "transitions": [{"to": "B", "atEnd": true}]},
  {"name": "B", "length": 0.1, "loop": true, "events": [{"time": 0.5, "call": "tick"}], "transitions": [{"to": "A", "atEnd": true}]}
]}]})";

// The same machine whose states also turn (about a hinge) and move their
// objects, each animator its own and a child's.
const char* kPosedController = R"({"format": 1, "layers": [{"states": [
  {"name": "A", "length": 0.1, "events": [{"time": 0.5, "call": "tick"}], "transitions": [{"to": "B", "atEnd": true}],
   "pose": [{"rotate_y": [0, 90], "pivot": [0, 0, -1], "ease": "smooth"}, {"path": "Lid", "rotate_x": [0, -100]}]},
  {"name": "B", "length": 0.1, "loop": true, "events": [{"time": 0.5, "call": "tick"}], "transitions": [{"to": "A", "atEnd": true}],
   "pose": [{"rotate_y": [90, 0], "pivot": [0, 0, -1]}, {"path": "Lid", "move": [[0, 0, 0], [0, 0.2, 0]]}]}
]}]})";

std::string scene_text(bool busy, const char* controller = kController) {
  std::string objects;
  for (int i = 0; i < kAnimators; ++i) {
    if (!objects.empty()) objects += ",";
    objects += R"({"name": "A)" + std::to_string(i) + R"(", "components": [{"class": "Animator")" +
               (busy ? std::string(R"(, "fields": {"controller": )") + controller + "}" : std::string()) +
               R"(}, {"class": "BenchTicker"}])" +
               (controller == kPosedController ? R"(, "children": [{"name": "Lid"}])" : "") + "}";
  }
  for (int i = 0; i < kTweens; ++i) objects += R"(, {"name": "H)" + std::to_string(i) + R"("})";
  objects += R"(, {"name": "Stick", "components": [{"class": "OnScreenStick"}]})";
  return R"({"format": 1, "objects": [)" + objects + "]}";
}

std::unique_ptr<runtime::World> make_world(bool busy, const char* controller = kController) {
  app::register_all_components();
  if (platform::registry().find("BenchTicker") == nullptr) platform::registry().add<BenchTicker>("BenchTicker");
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  auto world = std::make_unique<runtime::World>(std::move(config));
  auto loaded = runtime::parse_scene(scene_text(busy, controller), "bench.json");
  if (!loaded.ok()) return nullptr;
  world->open_scene(std::move(loaded.scene));
  world->step();
  if (busy) {
    for (int i = 0; i < kTweens; ++i) {
      auto& hazard = *world->find("H" + std::to_string(i));
      if (i % 2 == 0) {
        platform::tweens()
            .move_local_y(hazard, 3.0f, 1.0f)
            .set_speed(2.0f)
            .set_ease(platform::Ease::in_out_exponential)
            .set_loop_ping_pong();
      } else {
        platform::tweens()
            .rotate_around(hazard, {0, 1, 0}, -80.0f, 5.0f)
            .set_ease(platform::Ease::in_out_back)
            .set_loop_ping_pong();
      }
    }
    world->input().set_touches({{0, {120, 80}}});
    world->queue_pointer_down(*world->find("Stick"), platform::PointerEvent{0, {100, 100}});
  }
  world->step_frames(100);  // every state, transition and tween under way
  return world;
}

void BM_AnimationFrame(benchmark::State& state) {
  bench::Samples baseline(0);
  {
    auto world = make_world(false);
    if (!world) {
      state.SkipWithError("the bench scene does not load");
      return;
    }
    baseline = bench::time_frames(*world, 4000);
  }
  auto world = make_world(true);
  if (!world) {
    state.SkipWithError("the bench scene does not load");
    return;
  }
  auto ticks = [&] {
    int sum = 0;
    for (auto* t : world->find_all<BenchTicker>()) sum += t->ticks;
    return sum;
  };
  const int ticks_before = ticks();
  bench::Samples frames = bench::time_frames(state, *world);
  state.counters["events/frame"] =
      benchmark::Counter(static_cast<double>(ticks() - ticks_before), benchmark::Counter::kAvgIterations);
  frames.report(state);
  baseline.report(state, "baseline_");
  bench::report_ratios(state, frames, baseline);
  state.counters["horizontal"] = platform::input().axis("Horizontal");
}
BENCHMARK(BM_AnimationFrame)->Iterations(20000);

// The busy frame with the poses: the baseline is the busy frame of the same
// machines without them, measured first in the same run.
void BM_AnimationFramePosed(benchmark::State& state) {
  bench::Samples baseline(0);
  {
    auto world = make_world(true, kController);
    if (!world) {
      state.SkipWithError("the bench scene does not load");
      return;
    }
    baseline = bench::time_frames(*world, 4000);
  }
  auto world = make_world(true, kPosedController);
  if (!world) {
    state.SkipWithError("the bench scene does not load");
    return;
  }
  bench::Samples frames = bench::time_frames(state, *world);
  frames.report(state);
  baseline.report(state, "unposed_");
  bench::report_ratios(state, frames, baseline);
  // The first animator's leaf is somewhere along its swing.
  state.counters["yaw"] = platform::euler_angles(world->find("A0")->transform().rotation()).y;
}
BENCHMARK(BM_AnimationFramePosed)->Iterations(20000);

}  // namespace
