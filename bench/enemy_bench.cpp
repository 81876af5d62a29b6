// The enemy's cost in a level frame: level 1 in play with the enemy
// patrolling or chasing (its three sight rays every physics step, its state
// step, the agent, the mover and its animator), against the same frame with
// the enemy's behaviour switched off, in the same run. Then a stress scene:
// the level-1 frame with the dolls on and ten and twenty enemies chasing at once, against
// the same scene with one enemy chasing. Last, the stress frame at 1 to 40
// enemies alone, for instruction counts under callgrind (the frames only;
// see callgrind_collect.h): a cost linear in enemies adds the same per enemy
// at every count.
//
// Chasing is set up the way the level timer starts it (target the player,
// chase), with the attack distance at zero so that reaching the player never
// ends the level, and the player moved between two spots every two seconds
// so that the enemies keep re-planning and running after it. `chasing/frame`
// shows how many enemies were after the player, on average, in the timed frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "bench_support.h"
#include "callgrind_collect.h"
#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "platform/component.h"
#include "platform/navigation_agent.h"
#include "platform/registry.h"
#include "runtime/scene_loader.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

enum Mode { without_enemy = 0, patrolling = 1, chasing = 2 };

constexpr int kBaselineFrames = 4000;
constexpr std::uint64_t kFramesPerRun = 120;  // two seconds at 60 frames a second
constexpr const char* kCloneName = "BenchButcher";

std::unique_ptr<runtime::World> make_world() {
  app::register_all_components();
  runtime::WorldConfig config;
  config.content_dir = HAUNTED_CONTENT_DIR;
  config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
  config.preferences->set_int("CurrentLevel", 1);
  return std::make_unique<runtime::World>(std::move(config));
}

/// Past the handover and the enemy's 5-second start, objectives closed.
void start_level(runtime::World& world) {
  world.step_frames(2);
  for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
  world.step_seconds(7.0);
}

/// The level timer's way of starting a chase, made endless.
void chase_player(game::EnemySightNew& enemy, const platform::Ref<platform::GameObject>& player) {
  enemy.attackDistance = 0.0f;
  enemy.target = player;
  enemy.state = game::EnemySightNew::CHASE;
  enemy.onChase();
}

/// Moves the player between its start and the enemy's spawn every run of
/// frames, so that a chase never settles on one spot, and starts the chase
/// again before a frame whenever an enemy has dropped back to patrol (the
/// player leaving an enemy's sphere does that; in the level the timer's
/// chase keeps it on the player).
class PlayerShuttle {
 public:
  PlayerShuttle() {
    game::GameManager& gm = *game::GameManager::instance;
    player_ = gm.player.get();
    a_ = player_->transform().position();
    b_ = gm.butcher->transform().position();
  }
  void before_frame() {
    for (auto* e : chasers_) {
      if (e->state == game::EnemySightNew::PATROL) chase_player(*e, game::GameManager::instance->player);
    }
    if (++frame_ % kFramesPerRun != 0) return;
    at_b_ = !at_b_;
    player_->transform().set_position(at_b_ ? b_ : a_);
  }
  /// Enemies after the player (a target and not patrolling) this frame.
  int chasing() const {
    int n = 0;
    for (const auto* e : chasers_) n += (e->target && e->state != game::EnemySightNew::PATROL) ? 1 : 0;
    return n;
  }
  /// The enemies kept on the player (none: the player only moves).
  void keep_chasing(runtime::World& world) {
    chasers_.clear();
    for (auto* e : world.find_all<game::EnemySightNew>()) {
      if (e->game_object().active_in_hierarchy() && e->enabled()) chasers_.push_back(e);
    }
  }

 private:
  platform::GameObject* player_ = nullptr;
  platform::Vec3 a_{0, 0, 0};
  platform::Vec3 b_{0, 0, 0};
  std::uint64_t frame_ = 0;
  bool at_b_ = false;
  std::vector<game::EnemySightNew*> chasers_;
};

void BM_EnemyLevelFrame(benchmark::State& state) {
  // The same frame without the enemy's behaviour, measured first in this run.
  bench::Samples baseline(kBaselineFrames);
  if (state.range(0) != without_enemy) {
    auto world = make_world();
    if (!world->open_scene("GamePlay")) {
      state.SkipWithError("the GamePlay scene does not load");
      return;
    }
    start_level(*world);
    for (auto* s : world->find_components("EnemySightNew")) s->set_enabled(false);
    world->step_seconds(1.0);
    PlayerShuttle shuttle;
    bench::Stopwatch watch;
    for (int i = 0; i < kBaselineFrames; ++i) {
      if (state.range(0) == chasing) shuttle.before_frame();
      world->step();
      baseline.add(watch.lap_ns());
    }
  }

  auto world = make_world();
  if (!world->open_scene("GamePlay")) {
    state.SkipWithError("the GamePlay scene does not load");
    return;
  }
  start_level(*world);
  game::GameManager& gm = *game::GameManager::instance;
  auto& enemy = gm.butcher->need_component<game::EnemySightNew>();
  if (state.range(0) == without_enemy) {
    for (auto* s : world->find_components("EnemySightNew")) s->set_enabled(false);
  } else if (state.range(0) == chasing) {
    chase_player(enemy, gm.player);
  }
  world->step_seconds(1.0);
  PlayerShuttle shuttle;
  if (state.range(0) == chasing) shuttle.keep_chasing(*world);
  bench::Samples frames;
  const auto logged = world->log().written();
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  std::uint64_t chasing_frames = 0;
  for (auto _ : state) {
    if (state.range(0) == chasing) shuttle.before_frame();
    world->step();
    frames.add(watch.lap_ns());
    chasing_frames += static_cast<std::uint64_t>(shuttle.chasing());
  }
  bench::report_allocations(state, before);
  frames.report(state);
  if (state.range(0) != without_enemy) {
    baseline.report(state, "baseline_");
    bench::report_ratios(state, frames, baseline);
    state.counters["enemy_ns/frame"] = frames.quantile(0.5) - baseline.quantile(0.5);
  }
  state.counters["chasing/frame"] =
      benchmark::Counter(static_cast<double>(chasing_frames), benchmark::Counter::kAvgIterations);
  state.counters["log_lines"] = static_cast<double>(world->log().written() - logged);
}
BENCHMARK(BM_EnemyLevelFrame)->Arg(without_enemy)->Arg(patrolling)->Arg(chasing);

// Every "Butcher/..." path inside a clone of the enemy names the clone's own part.
void rename_paths(nlohmann::json& value, const std::string& name) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.rfind("Butcher/", 0) == 0) value = name + s.substr(7);
  } else if (value.is_structured()) {
    for (auto& item : value) rename_paths(item, name);
  }
}

/// GamePlay with the dolls on and `extra` copies of the enemy beside it.
std::unique_ptr<runtime::SceneData> stress_scene(int extra, std::string& error) {
  app::register_all_components();  // the scene is parsed before any world is made
  std::ifstream in(std::string(HAUNTED_CONTENT_DIR) + "/scenes/GamePlay.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
  if (scene.is_discarded()) {
    error = "GamePlay.json does not parse";
    return nullptr;
  }
  nlohmann::json butcher;
  for (auto& object : scene["objects"]) {
    if (object.value("name", "") == "Butcher") butcher = object;
    if (object.value("name", "") == "AIDolls") {
      object["active"] = true;
      for (auto& doll : object["children"]) doll["active"] = true;
    }
  }
  if (butcher.is_null()) {
    error = "GamePlay has no Butcher";
    return nullptr;
  }
  for (int i = 1; i <= extra; ++i) {
    nlohmann::json clone = butcher;
    const std::string name = kCloneName + std::to_string(i);
    clone["name"] = name;
    rename_paths(clone, name);
    scene["objects"].push_back(std::move(clone));
  }
  auto result = runtime::parse_scene(scene.dump(), "stress GamePlay", HAUNTED_CONTENT_DIR);
  if (!result.ok()) error = result.error_text();
  return std::move(result.scene);
}

/// Level 1 from the stress scene with `enemies` enemies chasing the player.
std::unique_ptr<runtime::World> make_stress_world(int enemies, std::string& error) {
  auto scene = stress_scene(enemies - 1, error);
  if (!scene) return nullptr;
  auto world = make_world();
  world->open_scene(std::move(scene));
  start_level(*world);
  game::GameManager& gm = *game::GameManager::instance;
  const platform::Vec3 spawn = gm.butcher->transform().position();
  for (int i = 1; i < enemies; ++i) {
    platform::GameObject* clone = world->find(kCloneName + std::to_string(i));
    if (clone == nullptr) {
      error = "a copy of the enemy is missing";
      return nullptr;
    }
    // A ring around the level's spawn, all on the same floor.
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(enemies);
    const platform::Vec3 spot = spawn + platform::Vec3{1.5f * std::cos(angle), 0.0f, 1.5f * std::sin(angle)};
    clone->transform().set_position(spot);
    clone->set_active(true);
    clone->need_component<platform::NavigationAgent>().warp(spot);
  }
  world->step_seconds(6.0);  // past the copies' 5-second start
  for (auto* e : world->find_all<game::EnemySightNew>()) {
    if (e->game_object().active_in_hierarchy() && e->enabled()) chase_player(*e, gm.player);
  }
  world->step_seconds(1.0);
  return world;
}

/// make_stress_world, or nullptr with `state` skipped and told why.
std::unique_ptr<runtime::World> stress_world(benchmark::State& state, int enemies) {
  std::string error;
  auto world = make_stress_world(enemies, error);
  if (!world) state.SkipWithError(error.c_str());
  return world;
}

void BM_EnemyStress(benchmark::State& state) {
  bench::Samples baseline(kBaselineFrames);
  std::uint64_t baseline_allocations = 0;
  std::uint64_t baseline_chasing = 0;
  {
    auto world = stress_world(state, 1);
    if (!world) return;
    PlayerShuttle shuttle;
    shuttle.keep_chasing(*world);
    const auto before = bench::allocation_count();
    bench::Stopwatch watch;
    for (int i = 0; i < kBaselineFrames; ++i) {
      shuttle.before_frame();
      world->step();
      baseline.add(watch.lap_ns());
      baseline_chasing += static_cast<std::uint64_t>(shuttle.chasing());
    }
    baseline_allocations = bench::allocation_count() - before;
  }
  auto world = stress_world(state, static_cast<int>(state.range(0)));
  if (!world) return;
  PlayerShuttle shuttle;
  shuttle.keep_chasing(*world);
  bench::Samples frames;
  const auto logged = world->log().written();
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  std::uint64_t chasing_frames = 0;
  for (auto _ : state) {
    shuttle.before_frame();
    world->step();
    frames.add(watch.lap_ns());
    chasing_frames += static_cast<std::uint64_t>(shuttle.chasing());
  }
  bench::report_allocations(state, before);
  frames.report(state);
  baseline.report(state, "baseline_");
  state.counters["baseline_allocations/frame"] = static_cast<double>(baseline_allocations) / kBaselineFrames;
  bench::report_ratios(state, frames, baseline);
  // What each enemy beyond the first adds: the same for 10 and 20 when the
  // frame's cost is linear in enemies.
  state.counters["ns/extra_enemy"] =
      (frames.quantile(0.5) - baseline.quantile(0.5)) / static_cast<double>(state.range(0) - 1);
  state.counters["chasing/frame"] =
      benchmark::Counter(static_cast<double>(chasing_frames), benchmark::Counter::kAvgIterations);
  state.counters["baseline_chasing/frame"] = static_cast<double>(baseline_chasing) / kBaselineFrames;
  state.counters["log_lines"] = static_cast<double>(world->log().written() - logged);
}
BENCHMARK(BM_EnemyStress)->Arg(10)->Arg(20);

/// The stress frame alone at a number of enemies, a fixed number of frames
/// (ten seconds: five moves of the player), so that callgrind's count over
/// the frames divided by `frames` is the instructions of one frame.
void BM_EnemyCount(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  auto world = stress_world(state, enemies);
  if (!world) return;
  PlayerShuttle shuttle;
  shuttle.keep_chasing(*world);
  bench::Samples frames;
  const auto before = bench::allocation_count();
  std::uint64_t chasing_frames = 0;
  bench::Stopwatch watch;
  for (auto _ : state) {
    shuttle.before_frame();
    watch.lap_ns();
    {
      const bench::CountedSpan counted;
      world->step();
    }
    frames.add(watch.lap_ns());
    chasing_frames += static_cast<std::uint64_t>(shuttle.chasing());
  }
  bench::report_allocations(state, before);
  frames.report(state);
  state.counters["ns/enemy"] = frames.quantile(0.5) / enemies;
  state.counters["chasing/frame"] =
      benchmark::Counter(static_cast<double>(chasing_frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnemyCount)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Iterations(600);

}  // namespace
