// Physics in the GamePlay house, level 1 in play (the player, the enemy, the
// doorway and spot triggers): ray casts beside stock Bullet on the same world,
// one physics step with the player walking (and with a door swinging), and a
// whole frame's allocations.
//
// The rays are those the game casts: gaze and sight rays from eye height at
// every spawn point and waypoint, in 32 headings, up to 60 units. Stock is
// btCollisionWorld::rayTest with ClosestRayResultCallback on the very same
// Bullet world, timed ray by ray in the same loop.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/first_person_controller.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "player/MouseLook.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

using platform::Vec3;

struct Ray {
  Vec3 origin;
  Vec3 direction;
};

class House {
 public:
  House() {
    app::register_all_components();
    runtime::WorldConfig config;
    config.content_dir = HAUNTED_CONTENT_DIR;
    config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
    config.preferences->set_int("CurrentLevel", 1);
    world_ = std::make_unique<runtime::World>(std::move(config));
    if (!world_->open_scene("GamePlay")) return;
    world_->step_frames(2);
    for (auto* ui : world_->find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
    world_->step_seconds(2.0);
    player_ = world_->find("Player");
    ok_ = player_ != nullptr && player_->active_in_hierarchy();
  }
  bool ok() const { return ok_; }
  runtime::World& world() { return *world_; }
  platform::GameObject& player() { return *player_; }

  /// The rays: from eye height at every spawn point and waypoint, 32 headings.
  std::vector<Ray> rays() const {
    std::vector<Ray> out;
    std::vector<Vec3> origins;
    for (const char* group : {"PlayerSpawnPoints", "EnemySpawnPoints"}) {
      world_->for_each_object([&](platform::GameObject& o) {
        if (o.child_count() == 0 && o.path().rfind(group, 0) == 0) origins.push_back(o.transform().position());
      });
    }
    for (const Vec3& at : origins) {
      for (int k = 0; k < 32; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 32.0f;
        out.push_back({Vec3(at.x, 1.6f, at.z), Vec3(std::sin(a), -0.05f, std::cos(a))});
      }
    }
    return out;
  }

  /// How many of the running colliders are triggers.
  std::size_t triggers() const {
    std::size_t n = 0;
    world_->for_each_object([&](platform::GameObject& o) {
      if (!o.active_in_hierarchy()) return;
      for (const auto& c : o.components()) {
        if (auto* col = dynamic_cast<platform::Collider*>(c.get()); col != nullptr && col->runs() && col->isTrigger)
          ++n;
      }
    });
    return n;
  }

  /// Walks the player in a circle, as the controller would set its body's velocity.
  void walk(int frame) {
    auto* body = player_->get_component<platform::Rigidbody>();
    const float a = static_cast<float>(frame % 400) * 6.2831853f / 400.0f;
    body->velocity.x = 3.0f * std::cos(a);
    body->velocity.z = 3.0f * std::sin(a);
  }

 private:
  std::unique_ptr<runtime::World> world_;
  platform::GameObject* player_ = nullptr;
  bool ok_ = false;
};

void BM_HouseRaysBesideStockBullet(benchmark::State& state) {
  House house;
  if (!house.ok()) {
    state.SkipWithError("the GamePlay house does not come up");
    return;
  }
  runtime::BulletPhysics& physics = house.world().physics();
  btCollisionWorld& stock = physics.bullet_world();
  const std::vector<Ray> rays = house.rays();
  bench::Samples ours;
  bench::Samples theirs;
  double ours_total = 0;
  double theirs_total = 0;
  std::size_t same = 0;
  std::size_t hits = 0;
  std::size_t i = 0;
  bench::Stopwatch watch;
  for (auto _ : state) {
    const Ray& r = rays[i++ % rays.size()];
    const Vec3 unit = r.direction / std::sqrt(r.direction.x * r.direction.x + r.direction.y * r.direction.y +
                                              r.direction.z * r.direction.z);
    platform::RaycastHit hit;
    watch.lap_ns();
    const bool ours_hit = physics.raycast(r.origin, r.direction, 60.0f, &hit, platform::LayerMask::default_raycast(),
                                          platform::TriggerHits::hit);
    const double t_ours = watch.lap_ns();
    const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    const btVector3 to(from + btVector3(unit.x, unit.y, unit.z) * 60.0f);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_collisionFilterGroup = runtime::BulletPhysics::query_group;
    callback.m_collisionFilterMask = runtime::BulletPhysics::query_mask;
    watch.lap_ns();
    stock.rayTest(from, to, callback);
    const double t_theirs = watch.lap_ns();
    benchmark::DoNotOptimize(callback.m_hitPointWorld);
    ours.add(t_ours);
    theirs.add(t_theirs);
    ours_total += t_ours;
    theirs_total += t_theirs;
    hits += ours_hit ? 1 : 0;
    // Where stock meets a solid wall first, ours should meet it at the same distance.
    if (ours_hit && callback.hasHit() && std::abs(hit.distance - (callback.m_hitPointWorld - from).length()) < 1e-3f)
      ++same;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rays"] = static_cast<double>(rays.size());
  state.counters["hit_share"] = static_cast<double>(hits) / n;
  state.counters["same_hit_share"] = static_cast<double>(same) / n;
  state.counters["ratio_mean"] = theirs_total / ours_total;
  state.counters["ratio_p50"] = theirs.quantile(0.5) / ours.quantile(0.5);
  state.counters["ratio_p99"] = theirs.quantile(0.99) / ours.quantile(0.99);
  ours.report(state, "ours_");
  theirs.report(state, "stock_");
}
BENCHMARK(BM_HouseRaysBesideStockBullet)->Iterations(200000);

void BM_HousePhysicsStepPlayerWalking(benchmark::State& state) {
  House house;
  if (!house.ok()) {
    state.SkipWithError("the GamePlay house does not come up");
    return;
  }
  runtime::BulletPhysics& physics = house.world().physics();
  // The level's information zone types a line each time the walk crosses it:
  // the routines it starts are the game's allocations, not the step's.
  if (auto* zone = house.world().find("Levels/Level1/InfoZone")) zone->set_active(false);
  for (int f = 0; f < 200; ++f) {
    house.walk(f);
    physics.step(0.02f);
  }
  bench::Samples steps;
  int frame = 200;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    house.walk(frame++);
    watch.lap_ns();
    physics.step(0.02f);
    steps.add(watch.lap_ns());
  }
  bench::report_allocations(state, before, "allocations/step");
  state.counters["colliders"] = static_cast<double>(physics.collider_count());
  state.counters["triggers"] = static_cast<double>(house.triggers());
  steps.report(state);
}
BENCHMARK(BM_HousePhysicsStepPlayerWalking)->Iterations(50000);

// The level's back door swinging open and shut without end (a pose curve on
// its leaf, the collider following it in Bullet) while the player walks;
// the baseline is the same steps with the door at rest, in the same run.
// Only the physics step is timed; the animator's update is outside the lap.
void BM_HousePhysicsStepDoorSwinging(benchmark::State& state) {
  House house;
  if (!house.ok()) {
    state.SkipWithError("the GamePlay house does not come up");
    return;
  }
  runtime::BulletPhysics& physics = house.world().physics();
  if (auto* zone = house.world().find("Levels/Level1/InfoZone")) zone->set_active(false);
  platform::GameObject* door = house.world().find("Levels/Level1/BackDoor");
  auto* animator = door != nullptr ? door->get_component<platform::Animator>() : nullptr;
  if (animator == nullptr) {
    state.SkipWithError("the back door has no animator");
    return;
  }
  // Swings its leaf about its edge, open over 1 s and shut over 1 s, with no
  // events (the door's own controller wins the level at the end of its opening).
  animator->controller =
      platform::parse_animator_controller(nlohmann::json::parse(R"({"format": 1, "layers": [{"states": [
    {"name": "Opening", "length": 1, "pose": {"rotate_y": [0, -90], "pivot": [0, 0, -1]}, "transitions": [{"to": "Closing", "atEnd": true}]},
    {"name": "Closing", "length": 1, "pose": {"rotate_y": [-90, 0], "pivot": [0, 0, -1]}, "transitions": [{"to": "Opening", "atEnd": true}]}
  ]}]})"),
                                          "swing");
  int frame = 0;
  auto run = [&](bool swing, bench::Samples& samples, int steps) {
    bench::Stopwatch watch;
    for (int i = 0; i < steps; ++i) {
      house.walk(frame++);
      if (swing) animator->update(0.02f);
      watch.lap_ns();
      physics.step(0.02f);
      samples.add(watch.lap_ns());
    }
  };
  bench::Samples warmup(400);
  run(false, warmup, 200);
  bench::Samples still(4000);
  run(false, still, 4000);
  run(true, warmup, 200);
  bench::Samples steps;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  int moved = 0;
  for (auto _ : state) {
    house.walk(frame++);
    const platform::Quat was = door->transform().rotation();
    animator->update(0.02f);
    moved += door->transform().rotation() != was ? 1 : 0;
    watch.lap_ns();
    physics.step(0.02f);
    steps.add(watch.lap_ns());
  }
  bench::report_allocations(state, before, "allocations/step");
  // The share of the timed steps that found the leaf moved.
  state.counters["moved_steps"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
  steps.report(state);
  still.report(state, "still_");
  bench::report_ratios(state, steps, still);
}
BENCHMARK(BM_HousePhysicsStepDoorSwinging)->Iterations(20000);

// The player walks by its first-person controller from the stick's axis and
// turns by its look (the look's target yaw nudged each frame, as a drag on
// the touch field would), so the walk goes round in a circle.
void BM_HouseFramePlayerWalking(benchmark::State& state) {
  House house;
  if (!house.ok()) {
    state.SkipWithError("the GamePlay house does not come up");
    return;
  }
  auto* controller = house.player().get_component<platform::FirstPersonController>();
  auto* look = controller != nullptr ? dynamic_cast<game::MouseLook*>(controller->look()) : nullptr;
  if (look == nullptr) {
    state.SkipWithError("the player has no first-person controller with its MouseLook");
    return;
  }
  if (auto* zone = house.world().find("Levels/Level1/InfoZone")) zone->set_active(false);
  house.world().set_frame_time(0.02);
  house.world().input().set_axis("Vertical", 1.0f);
  const platform::Quat turn = platform::angle_axis(1.2f, platform::axis::up);
  for (int f = 0; f < 200; ++f) {
    look->m_CharacterTargetRot = look->m_CharacterTargetRot * turn;
    house.world().step();
  }
  bench::Samples frames;
  const auto before = bench::allocation_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    look->m_CharacterTargetRot = look->m_CharacterTargetRot * turn;
    watch.lap_ns();
    house.world().step();
    frames.add(watch.lap_ns());
  }
  bench::report_allocations(state, before);
  state.counters["grounded"] = controller->grounded() ? 1 : 0;
  state.counters["speed"] = glm::length(house.player().get_component<platform::Rigidbody>()->velocity);
  frames.report(state);
}
BENCHMARK(BM_HouseFramePlayerWalking)->Iterations(20000);

}  // namespace
