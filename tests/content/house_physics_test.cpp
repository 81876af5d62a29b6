// The GamePlay house as physics sees it: rooms closed by walls except at the
// doorways, the player standing on the floor after the handover and walking
// by the stick, and the enemy's capsule naming the enemy.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "platform/particle_system.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

namespace {

using platform::Vec3;

class HouseTest : public ::testing::Test {
 protected:
  void open(int level) {
    app::register_all_components();
    runtime::WorldConfig config;
    config.content_dir = HAUNTED_CONTENT_DIR;
    config.preferences = runtime::SqlitePreferenceStore::open(":memory:");
    config.preferences->set_int("CurrentLevel", level);
    world = std::make_unique<runtime::World>(std::move(config));
    ASSERT_TRUE(world->open_scene("GamePlay"));
    world->step_frames(2);  // the scene starts: the house and the level come on
  }
  void hand_over() {
    for (auto* ui : world->find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
    world->step_seconds(3.0);
  }
  platform::GameObject& object(const std::string& path) {
    platform::GameObject* o = world->find(path);
    if (o == nullptr) throw std::runtime_error("no " + path);
    return *o;
  }
  std::unique_ptr<runtime::World> world;
};

// Room centres and half extents (x, z), as the scene script lays them out.
struct Room {
  const char* name;
  float x, z, half_x, half_z;
};
constexpr Room rooms[] = {
    {"Hall", 0, 0, 20, 20},        {"Kitchen", 40, 0, 20, 20},  {"LivingRoom", -40, 0, 20, 20},
    {"Corridor", 0, 50, 10, 30},   {"Bedroom", 30, 60, 20, 20}, {"Jail", -30, 60, 20, 20},
    {"Cellar", 0, 100, 20, 20},    {"Study", 0, -40, 20, 20},   {"DiningRoom", 40, -40, 20, 20},
    {"Nursery", -40, -40, 20, 20},
};
constexpr float eye = 8.0f;  // the player's view above the feet

TEST_F(HouseTest, EveryRoomIsClosedByWallsAndItsDoorwaysLetRaysThrough) {
  open(0);
  platform::Physics& physics = platform::physics();
  for (const Room& r : rooms) {
    // These slants meet no doorway: they end on the room's own walls.
    for (const Vec3 d : {Vec3(1, 0, 2), Vec3(-1, 0, 2), Vec3(1, 0, -2), Vec3(-1, 0, -2)}) {
      platform::RaycastHit hit;
      ASSERT_TRUE(physics.raycast({r.x, eye, r.z}, d, 300, &hit)) << r.name;
      const Vec3 p = hit.point;
      EXPECT_LE(std::abs(p.x - r.x), r.half_x) << r.name << " leaks at " << p.x << ", " << p.z;
      EXPECT_LE(std::abs(p.z - r.z), r.half_z) << r.name << " leaks at " << p.x << ", " << p.z;
      EXPECT_EQ(hit.object->parent()->name(), "Walls") << r.name;
    }
    // Down: the room's own floor.
    platform::RaycastHit floor;
    ASSERT_TRUE(physics.raycast({r.x, eye, r.z}, {0, -1, 0}, 25, &floor)) << r.name;
    EXPECT_NEAR(floor.point.y, 0.0f, 1e-4f) << r.name;
  }
  // Across each doorway, from five units on one side to five on the other:
  // nothing in the way (its trigger volume is on IgnoreRaycast).
  const auto& doorways = object("Environment/Doorways");
  ASSERT_EQ(doorways.child_count(), 11u);
  for (std::size_t i = 0; i < doorways.child_count(); ++i) {
    const auto& door = doorways.child(static_cast<std::ptrdiff_t>(i));
    const Vec3 at = door.transform().position();
    const bool wall_along_z = std::abs(at.x) == 20 || std::abs(at.x) == 10;
    const Vec3 across = wall_along_z ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    const Vec3 from = at + Vec3(0, eye, 0) - across * 5.0f;
    EXPECT_FALSE(physics.raycast(from, across, 10)) << door.name();
    EXPECT_TRUE(physics.raycast(from, across, 10, nullptr, platform::LayerMask::everything())) << door.name();
  }
}

TEST_F(HouseTest, ThePlayerStandsAndWalksOnTheFloorAndTheEnemysCapsuleNamesTheEnemy) {
  open(1);
  hand_over();
  auto& player = object("Player");
  ASSERT_TRUE(player.active_in_hierarchy());
  EXPECT_NEAR(player.transform().position().y, 0.0f, 0.05f);  // the feet, on the floor
  // The stick walks it along its heading (level 1 starts facing the kitchen, +x).
  world->input().set_axis("Vertical", 1.0f);
  const Vec3 start = player.transform().position();
  world->step_seconds(1.0);
  world->input().set_axis("Vertical", 0.0f);
  const Vec3 moved = player.transform().position() - start;
  EXPECT_NEAR(moved.x, 20.0f, 1.5f);
  EXPECT_NEAR(moved.z, 0.0f, 0.5f);
  EXPECT_NEAR(moved.y, 0.0f, 0.05f);
  auto& butcher = object("Butcher");
  ASSERT_TRUE(butcher.active_in_hierarchy());
  const Vec3 at = butcher.transform().position();
  platform::RaycastHit hit;
  ASSERT_TRUE(platform::physics().raycast(at + Vec3(0, 12.0f, 0), {0, -1, 0}, 15, &hit));
  EXPECT_EQ(hit.collider->game_object().name(), "Body");
  EXPECT_EQ(hit.object, &butcher);
  EXPECT_EQ(hit.object->tag(), "Enemy");
}

TEST_F(HouseTest, TheSprayEmitsWhileItsEffectIsOnAndStopsWhenOff) {
  open(1);
  hand_over();
  // What spraying switches on: the can in the hands and its effect.
  object("Player/MainCamera/Hands/SprayCan").set_active(true);
  object("Player/MainCamera/Hands/SprayCan/SprayEffect").set_active(true);
  auto& spray = object("Player/MainCamera/Hands/SprayCan/SprayEffect").need_component<platform::ParticleSystem>();
  world->step_seconds(0.3);
  EXPECT_TRUE(spray.is_alive());
  EXPECT_GT(spray.particle_count(), 3u);
  object("Player/MainCamera/Hands/SprayCan/SprayEffect").set_active(false);
  EXPECT_FALSE(spray.is_alive());
}

}  // namespace
