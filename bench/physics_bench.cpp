// Physics in the GamePlay house, level 1 in play (the player, the enemy, the
// doorway and spot triggers): ray casts beside stock Bullet on the same world,
// one physics step with the player walking (and with a door swinging), and a
// whole frame's allocations.
//
// The rays are those the game casts: gaze and sight rays from eye height at
// every spawn point and waypoint, in 32 headings, up to 60 units, with the
// default layer mask. Stock is btCollisionWorld::rayTest with a
// ClosestRayResultCallback that applies the same layer rule, on the very same
// Bullet world, timed ray by ray in the same loop. Both are checked against
// the exact first hit (double precision, from the colliders' own fields):
// the shares of rays each gets right are printed, and the benchmark fails
// when ours falls below 99%.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "app/game_components.h"
#include "bench_support.h"
#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/colliders.h"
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

// The exact first hit of a ray, in double precision, from the colliders'
// own fields and transforms (not from Bullet's copies of them): a ray that
// starts inside a shape does not hit it, as the facility's rule is.
using DVec = glm::dvec3;

struct Exact {
  const platform::Collider* collider = nullptr;
  double distance = 0;
};

// Nearest t >= 0 where o + t d (|d| = 1) meets the sphere of radius r at
// the origin, from outside; below 0 when it does not.
double sphere_t(DVec o, DVec d, double r) {
  const double b = glm::dot(o, d);
  const double c = glm::dot(o, o) - r * r;
  const double disc = b * b - c;
  if (c < 0 || disc < 0) return -1;
  return -b - std::sqrt(disc);
}

double box_t(DVec o, DVec d, DVec half) {
  if (std::abs(o.x) < half.x && std::abs(o.y) < half.y && std::abs(o.z) < half.z) return -1;
  double t0 = 0;
  double t1 = 1e30;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-15) {
      if (std::abs(o[k]) > half[k]) return -1;
      continue;
    }
    double a = (-half[k] - o[k]) / d[k];
    double b = (half[k] - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return -1;
  }
  return t0;
}

double capsule_t(DVec o, DVec d, double r, double half) {
  const double oy = std::clamp(o.y, -half, half);
  if (glm::dot(o - DVec(0, oy, 0), o - DVec(0, oy, 0)) < r * r) return -1;
  double best = -1;
  const auto take = [&](double t) {
    if (t >= 0 && (best < 0 || t < best)) best = t;
  };
  const double a = d.x * d.x + d.z * d.z;
  if (a > 1e-15) {
    const double b = o.x * d.x + o.z * d.z;
    const double c = o.x * o.x + o.z * o.z - r * r;
    const double disc = b * b - a * c;
    if (disc >= 0) {
      const double t = (-b - std::sqrt(disc)) / a;
      if (std::abs(o.y + t * d.y) <= half) take(t);
    }
  }
  for (const double y : {half, -half}) take(sphere_t(o - DVec(0, y, 0), d, r));
  return best;
}

/// Every running collider of `world` on a layer in `mask`, nearest first hit.
Exact exact_first_hit(runtime::World& world, Vec3 origin, Vec3 direction, double max_distance,
                      platform::LayerMask mask) {
  const DVec from(origin);
  const DVec dir = glm::normalize(DVec(direction));
  Exact best;
  world.for_each_object([&](platform::GameObject& object) {
    if (!object.active_in_hierarchy() || !mask.contains(object.layer_id())) return;
    for (const auto& component : object.components()) {
      const auto* c = dynamic_cast<const platform::Collider*>(component.get());
      if (c == nullptr || !c->runs()) continue;
      const glm::dquat rotation(object.transform().rotation());
      const DVec center = DVec(object.transform().position()) + rotation * DVec(c->center);
      const glm::dquat inverse = glm::inverse(rotation);
      const DVec o = inverse * (from - center);
      const DVec d = inverse * dir;
      double t = -1;
      if (const auto* box = dynamic_cast<const platform::BoxCollider*>(c)) {
        t = box_t(o, d, DVec(box->size) * 0.5);
      } else if (const auto* sphere = dynamic_cast<const platform::SphereCollider*>(c)) {
        t = sphere_t(o, d, sphere->radius);
      } else if (const auto* capsule = dynamic_cast<const platform::CapsuleCollider*>(c)) {
        t = capsule_t(o, d, capsule->radius, std::max(0.0, capsule->height * 0.5 - capsule->radius));
      }
      if (t >= 0 && t <= max_distance && (best.collider == nullptr || t < best.distance)) best = {c, t};
    }
  });
  return best;
}

/// Stock Bullet's closest hit, with the facility's layer rule: a collider on
/// a layer outside the mask is passed through.
struct LayeredClosestRay : btCollisionWorld::ClosestRayResultCallback {
  LayeredClosestRay(const btVector3& from, const btVector3& to, const runtime::BulletPhysics& physics,
                    platform::LayerMask mask)
      : ClosestRayResultCallback(from, to), physics(physics), mask(mask) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
    const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    const platform::Collider* c = physics.collider_of(*result.m_collisionObject, child);
    if (c == nullptr || !mask.contains(c->game_object().layer_id())) return m_closestHitFraction;
    hit = c;
    return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
  }
  const runtime::BulletPhysics& physics;
  platform::LayerMask mask;
  const platform::Collider* hit = nullptr;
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
  const platform::LayerMask mask = platform::LayerMask::default_raycast();
  constexpr float reach = 60.0f;
  // The exact first hit of every ray, worked out once before timing, with
  // what moved since the last step (the late step's moves) pushed in first.
  physics.sync_transforms();
  std::vector<Exact> exact;
  for (const Ray& r : rays) exact.push_back(exact_first_hit(house.world(), r.origin, r.direction, reach, mask));
  // A first hit is equal to the exact one when it is at the same distance
  // (where walls meet, either of them), or when neither hits anything.
  const auto equal = [](const platform::Collider* c, double distance, const Exact& e) {
    return (c == nullptr) == (e.collider == nullptr) && (c == nullptr || std::abs(distance - e.distance) < 1e-3);
  };
  bench::Samples ours;
  bench::Samples theirs;
  double ours_total = 0;
  double theirs_total = 0;
  std::size_t ours_exact = 0;
  std::size_t theirs_exact = 0;
  std::size_t same = 0;
  std::size_t hits = 0;
  std::size_t i = 0;
  bench::Stopwatch watch;
  for (auto _ : state) {
    const std::size_t k = i++ % rays.size();
    const Ray& r = rays[k];
    const Vec3 unit = r.direction / std::sqrt(r.direction.x * r.direction.x + r.direction.y * r.direction.y +
                                              r.direction.z * r.direction.z);
    platform::RaycastHit hit;
    watch.lap_ns();
    const bool ours_hit = physics.raycast(r.origin, r.direction, reach, &hit, mask, platform::TriggerHits::hit);
    const double t_ours = watch.lap_ns();
    const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    const btVector3 to(from + btVector3(unit.x, unit.y, unit.z) * reach);
    LayeredClosestRay callback(from, to, physics, mask);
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
    const double theirs_distance = (callback.m_hitPointWorld - from).length();
    const bool ours_equal = equal(ours_hit ? hit.collider : nullptr, hit.distance, exact[k]);
    const bool theirs_equal = equal(callback.hasHit() ? callback.hit : nullptr, theirs_distance, exact[k]);
    ours_exact += ours_equal ? 1 : 0;
    theirs_exact += theirs_equal ? 1 : 0;
    same += (ours_hit == callback.hasHit() &&
             (!ours_hit || (hit.collider == callback.hit && std::abs(hit.distance - theirs_distance) < 1e-3)))
                ? 1
                : 0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rays"] = static_cast<double>(rays.size());
  state.counters["hit_share"] = static_cast<double>(hits) / n;
  state.counters["same_hit_share"] = static_cast<double>(same) / n;
  state.counters["ours_exact_share"] = static_cast<double>(ours_exact) / n;
  state.counters["stock_exact_share"] = static_cast<double>(theirs_exact) / n;
  // Ours is the facility every game query goes through: it must give the
  // exact first hit but for a few rays (a body's pose trails its transform
  // by the late step's move, and rays graze edges).
  if (static_cast<double>(ours_exact) / n < 0.99) state.SkipWithError("the facility's rays miss the exact first hit");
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
  const std::uint64_t tests_before = physics.pair_test_count();
  const std::uint64_t kept_before = physics.pair_kept_count();
  bench::Stopwatch watch;
  for (auto _ : state) {
    house.walk(frame++);
    watch.lap_ns();
    physics.step(0.02f);
    steps.add(watch.lap_ns());
  }
  bench::report_allocations(state, before, "allocations/step");
  // Trigger pairs whose boxes meet: those tested, and those of which neither
  // side moved, which keep their answer.
  const auto per_step = [&](std::uint64_t n) {
    return static_cast<double>(n) / static_cast<double>(state.iterations());
  };
  state.counters["pair tests/step"] = per_step(physics.pair_test_count() - tests_before);
  state.counters["pairs kept/step"] = per_step(physics.pair_kept_count() - kept_before);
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
