// Hazards and launchers in a level in play, each against the same level's
// frames with them switched off, measured in the same run: level 3 with its
// corridor of hazards moving (eleven tweens and three spins a frame), level 9
// with its two launchers throwing skulls. The projectiles are reused, never
// made; a touch starts a timed routine (its frame is the one allocation a
// touch may cost), so allocations are counted per frame over the whole run.
// Then 64 projectiles in flight at once in level 9.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "bench_support.h"
#include "flow/GameManager.h"
#include "hazards/Bullet.h"
#include "level_world.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/tweens.h"
#include "runtime/scene_loader.h"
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

namespace {

constexpr int kInFlight = 64;
constexpr const char* kProjectiles = "Levels/Level9/LauncherLeft/Projectiles";

/// The scene object at `path` (names from a root down), or nullptr.
nlohmann::json* object_at(nlohmann::json& objects, const std::string& path) {
  nlohmann::json* level = &objects;
  nlohmann::json* found = nullptr;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    found = nullptr;
    for (auto& o : *level) {
      if (o.value("name", "") == name) found = &o;
    }
    if (found == nullptr) return nullptr;
    level = &(*found)["children"];
    from = slash + 1;
  }
  return found;
}

/// GamePlay with the left launcher's projectiles made up to `count` (copies
/// of its first, each carried by its own body).
std::unique_ptr<runtime::SceneData> many_projectiles_scene(int count, std::string& error) {
  app::register_all_components();
  std::ifstream in(std::string(HAUNTED_CONTENT_DIR) + "/scenes/GamePlay.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
  nlohmann::json* projectiles = scene.is_discarded() ? nullptr : object_at(scene["objects"], kProjectiles);
  if (projectiles == nullptr || (*projectiles)["children"].empty()) {
    error = "GamePlay has no projectiles at " + std::string(kProjectiles);
    return nullptr;
  }
  nlohmann::json& children = (*projectiles)["children"];
  const nlohmann::json first = children[0];
  for (int i = static_cast<int>(children.size()); i < count; ++i) {
    nlohmann::json copy = first;
    const std::string name = "Skull" + std::to_string(i);
    copy["name"] = name;
    for (auto& c : copy["components"]) {
      if (c.value("class", "") == "Bullet") c["fields"]["bulletRB"] = std::string(kProjectiles) + "/" + name;
    }
    children.push_back(std::move(copy));
  }
  auto result = runtime::parse_scene(scene.dump(), "projectiles GamePlay", HAUNTED_CONTENT_DIR);
  if (!result.ok()) error = result.error_text();
  return std::move(result.scene);
}

/// Level 9 in play with `count` projectiles, each sent off again from one of
/// the launch points as soon as it has switched itself off.
class Volley {
 public:
  Volley(int count, std::string& error) {
    auto scene = many_projectiles_scene(count, error);
    if (!scene) return;
    runtime::WorldConfig config;
    config.content_dir = HAUNTED_CONTENT_DIR;
    config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
    config.preferences->set_int("CurrentLevel", 9);
    world_ = std::make_unique<runtime::World>(std::move(config));
    world_->open_scene(std::move(scene));
    world_->step_frames(2);
    for (auto* ui : world_->find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
    world_->step_seconds(3.0);
    platform::GameObject* group = world_->find(kProjectiles);
    if (group == nullptr) {
      error = "the left launcher has no projectiles";
      world_.reset();
      return;
    }
    for (std::size_t i = 0; i < group->child_count(); ++i) {
      projectiles_.push_back(&group->child(static_cast<std::ptrdiff_t>(i)));
    }
    for (const char* launcher : {"LauncherLeft", "LauncherRight"}) {
      platform::GameObject* points = world_->find(std::string("Levels/Level9/") + launcher + "/Points");
      for (std::size_t i = 0; points != nullptr && i < points->child_count(); ++i) {
        points_.push_back(points->child(static_cast<std::ptrdiff_t>(i)).transform().position());
      }
    }
    if (points_.empty()) {
      error = "the launchers have no launch points";
      world_.reset();
    }
  }
  runtime::World* world() { return world_.get(); }

  /// Relaunches the projectiles that are off. Spread: one a frame, each at
  /// its own launch point a step to the side of its neighbours, so that they
  /// fly apart as a launcher's do. Clustered: all at once at the launch
  /// points themselves, so that those launched together fly as one and touch
  /// each other all the way. Keeps the player far from the third, lethal hit.
  void before_frame(bool spread) {
    game::GameManager::instance->collisionCount = -1000000;
    for (std::size_t k = 0; k < projectiles_.size(); ++k) {
      const std::size_t i = (next_ + k) % projectiles_.size();
      platform::GameObject& p = *projectiles_[i];
      if (p.active_self()) continue;
      const float side = spread ? 0.4f * static_cast<float>(i / points_.size() % 16) - 3.0f : 0.0f;
      p.transform().set_position(points_[i % points_.size()] + platform::Vec3(side, 0, 0));
      p.set_active(true);
      next_ = i + 1;
      if (spread) return;
    }
  }
  std::size_t flying() const {
    std::size_t n = 0;
    for (const auto* p : projectiles_) n += p->active_self() ? 1 : 0;
    return n;
  }

 private:
  std::unique_ptr<runtime::World> world_;
  std::vector<platform::GameObject*> projectiles_;
  std::vector<platform::Vec3> points_;
  std::size_t next_ = 0;
};

// 64 projectiles in flight in level 9, clustered (0) or spread (1), against
// the level with its launchers' own two in the same run; after ten seconds of play, by when every
// projectile has flown and touched, each frame is timed and its allocations
// counted (only the world's step: the relaunches between frames are left out).
// `routines` is how many timed routines the projectiles hold at the end.
void BM_ProjectilesInFlight(benchmark::State& state) {
  const bool spread = state.range(0) == 1;
  constexpr int warmup_frames = 600;
  constexpr int baseline_frames = 6000;
  std::string error;
  // One world at a time: the services are the latest world's.
  bench::Samples baseline(baseline_frames);
  {
    Volley two(2, error);
    if (two.world() == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < warmup_frames; ++i) {
      two.before_frame(spread);
      two.world()->step();
    }
    bench::Stopwatch watch;
    for (int i = 0; i < baseline_frames; ++i) {
      two.before_frame(spread);
      watch.lap_ns();
      two.world()->step();
      baseline.add(watch.lap_ns());
    }
  }
  Volley volley(kInFlight, error);
  if (volley.world() == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < warmup_frames; ++i) {
    volley.before_frame(spread);
    volley.world()->step();
  }
  bench::Samples frames;
  std::uint64_t allocations = 0;
  std::uint64_t allocating_frames = 0;
  std::uint64_t flying = 0;
  bench::Stopwatch watch;
  for (auto _ : state) {
    volley.before_frame(spread);
    const auto at_start = bench::allocation_count();
    watch.lap_ns();
    volley.world()->step();
    frames.add(watch.lap_ns());
    const auto made = bench::allocation_count() - at_start;
    allocations += made;
    allocating_frames += made > 0 ? 1 : 0;
    flying += volley.flying();
  }
  std::size_t routines = 0;
  for (auto* b : volley.world()->find_all<game::Bullet>()) routines += b->routine_count();
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["allocating frames"] = static_cast<double>(allocating_frames);
  state.counters["flying/frame"] = benchmark::Counter(static_cast<double>(flying), benchmark::Counter::kAvgIterations);
  state.counters["routines"] = static_cast<double>(routines);
  frames.report(state);
  baseline.report(state, "baseline ");
  bench::report_ratios(state, frames, baseline);
}
BENCHMARK(BM_ProjectilesInFlight)->Arg(0)->Arg(1)->ArgName("spread")->Iterations(6000);

}  // namespace
