// Every level's frame with everything of the level running: the level opened,
// past its opening to the handover (camera path off, player, enemy and HUD
// up), then played the way a player plays it, by the inputs of the level's
// winning playthrough (the scenario files the tour replays, from the step
// after the opening on). Every frame of the play is timed and its heap
// allocations counted from inside the world's frame loop, so the replayer's
// own work between frames is left out.
//
// The baseline, in the same run and the same world: the level at the
// handover with time stopped (time scale 0), which still walks every running
// component's steps but moves nothing. `components` is the number of running
// components at the handover. Allocations: `allocations/frame` is the mean
// over the played frames, `allocating frames` how many of them allocated at
// all (a routine's start allocates its frame; anything else is a fault).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "app/game_components.h"
#include "app/scenario_model.h"
#include "app/tour.h"
#include "app/tour_playthroughs.h"
#include "bench_support.h"
#include "callgrind_collect.h"
#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/soryTeller.h"
#include "level_world.h"
#include "runtime/world.h"

namespace {

using app::scenario_detail::Scenario;
using app::scenario_detail::Step;

constexpr int kBaselineFrames = 600;

/// Times and counts each frame the world runs while it is installed.
/// A counting recorder's frames alone are counted by callgrind (callgrind_collect.h).
class FrameRecorder final : public runtime::FrameProbe {
 public:
  explicit FrameRecorder(bool counted = false) : counted_(counted) {}

  bench::Samples times{1u << 16};

  void frame_began() override {
    allocations_at_start_ = bench::allocation_count();
    if (counted_) bench::toggle_counting();
    watch_.lap_ns();
  }
  void frame_ended() override {
    const double ns = watch_.lap_ns();
    if (counted_) bench::toggle_counting();
    const std::uint64_t made = bench::allocation_count() - allocations_at_start_;
    times.add(ns);
    total_ns += ns;
    ++frames;
    allocations += made;
    if (made > 0) ++allocating_frames;
    most_in_a_frame = std::max(most_in_a_frame, made);
  }

  std::uint64_t frames = 0;
  std::uint64_t allocations = 0;
  std::uint64_t allocating_frames = 0;
  std::uint64_t most_in_a_frame = 0;
  double total_ns = 0;

 private:
  bool counted_;
  bench::Stopwatch watch_;
  std::uint64_t allocations_at_start_ = 0;
};

/// Installs `probe` on `world` for the scope's lifetime.
class Probing {
 public:
  Probing(runtime::World& world, runtime::FrameProbe& probe) : world_(world) { world_.set_frame_probe(&probe); }
  ~Probing() { world_.set_frame_probe(nullptr); }
  Probing(const Probing&) = delete;
  Probing& operator=(const Probing&) = delete;

 private:
  runtime::World& world_;
};

/// The playthrough from the step after its opening on: the opening ends with
/// the objectives panel's OK and the wait for the handover that follows it,
/// which bench::open_level and the wait below stand in for. nullptr when the
/// playthrough has no such opening.
std::shared_ptr<const Scenario> after_opening(const Scenario& whole) {
  const auto ok = std::find_if(whole.steps.begin(), whole.steps.end(), [](const Step& s) {
    return s.is("click") && s.object && s.object->component == "UIManager" && s.object->field == "ok";
  });
  if (ok == whole.steps.end()) return nullptr;
  auto from = ok + 1;
  if (from != whole.steps.end() && from->is("seconds")) ++from;
  auto rest = std::make_shared<Scenario>(whole);
  rest->steps.assign(from, whole.steps.end());
  return rest;
}

bool handed_over() {
  game::GameManager* gm = game::GameManager::instance.get();
  game::UIManager* ui = game::UIManager::instance.get();
  return gm != nullptr && ui != nullptr && gm->player && gm->player->active_in_hierarchy() && ui->controls &&
         ui->controls->active_in_hierarchy() && ui->pathCamera &&
         !ui->pathCamera->game_object().active_in_hierarchy() && ui->objectives &&
         !ui->objectives->active_in_hierarchy() && !(gm->story && gm->story->game_object().active_in_hierarchy());
}

bool won() {
  game::UIManager* ui = game::UIManager::instance.get();
  return ui != nullptr && ui->winPanel && ui->winPanel->active_in_hierarchy();
}

std::size_t running_components(const runtime::World& world) {
  std::size_t n = 0;
  world.for_each_object([&n](platform::GameObject& o) {
    for (const auto& c : o.components()) n += (c->alive() && c->runs()) ? 1 : 0;
  });
  return n;
}

void BM_LevelPlayed(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  app::register_all_components();
  const app::Playthroughs found = app::find_playthroughs(app::default_playthrough_dir());
  const auto it = found.by_level.find(level);
  if (it == found.by_level.end()) {
    state.SkipWithError("no winning playthrough for this level");
    return;
  }
  app::LevelPlaythrough playthrough = it->second;
  playthrough.scenario = after_opening(*it->second.scenario);
  if (playthrough.scenario == nullptr) {
    state.SkipWithError("the playthrough has no opening to skip");
    return;
  }

  FrameRecorder played(true);
  FrameRecorder paused;
  std::size_t components = 0;
  for (auto _ : state) {
    const std::unique_ptr<runtime::World> world = bench::open_level(level);
    if (world == nullptr) {
      state.SkipWithError("the GamePlay scene does not load");
      return;
    }
    // A level that opens with the story slides (level 0) has them shown
    // still: they are passed by their Continue button, as a player does,
    // before the handover that open_level has set under way.
    game::GameManager* gm = game::GameManager::instance.get();
    if (gm != nullptr && gm->story && gm->story->game_object().active_in_hierarchy() && gm->story->Continue) {
      world->queue_click(*gm->story->Continue);
    }
    // The playthrough's own wait after OK; the handover falls within it.
    world->step_seconds(1.1);
    if (!handed_over()) {
      state.SkipWithError("the level was not handed over to the player");
      return;
    }
    components = running_components(*world);

    world->clock().set_time_scale(0.0f);
    {
      const Probing probing(*world, paused);
      world->step_frames(kBaselineFrames);
    }
    world->clock().set_time_scale(1.0f);

    std::ostringstream out;
    app::Tour tour(*world, out);
    const app::TourStep play = app::tour::play_by_input(playthrough);
    const double ns_before = played.total_ns;
    app::TourStep::Progress progress;
    {
      const Probing probing(*world, played);
      progress = play.poll(tour);
    }
    if (progress != app::TourStep::Progress::done || !won()) {
      std::string why = out.str();
      if (why.size() > 400) why = "..." + why.substr(why.size() - 400);
      state.SkipWithError(("the level was not won by its playthrough: " + why).c_str());
      return;
    }
    state.SetIterationTime((played.total_ns - ns_before) * 1e-9);
  }

  played.times.report(state);
  paused.times.report(state, "baseline ");
  bench::report_ratios(state, played.times, paused.times);
  const auto frames = static_cast<double>(std::max<std::uint64_t>(1, played.frames));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(played.frames), benchmark::Counter::kAvgIterations);
  state.counters["allocations/frame"] = static_cast<double>(played.allocations) / frames;
  state.counters["allocating frames"] =
      benchmark::Counter(static_cast<double>(played.allocating_frames), benchmark::Counter::kAvgIterations);
  state.counters["most allocations in a frame"] = static_cast<double>(played.most_in_a_frame);
  state.counters["baseline allocations/frame"] =
      static_cast<double>(paused.allocations) / static_cast<double>(std::max<std::uint64_t>(1, paused.frames));
  state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_LevelPlayed)
    ->DenseRange(0, 9)
    ->ArgName("level")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
