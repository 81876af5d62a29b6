// The shipped navigation meshes fit their scenes: a scene edit that moves a
// floor or a wall without baking again fails here, naming the command.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/bake.h"
#include "app/game_components.h"
#include "platform/navigation_agent.h"
#include "runtime/navmesh_asset.h"
#include "runtime/world.h"
#include "support/shipped_level.h"
#include "support/world_fixture.h"

namespace {

const std::filesystem::path content_dir = HAUNTED_CONTENT_DIR;

TEST(ShippedNavigationMeshes, EveryMeshIsCurrentAndEverySceneWithAgentsHasOne) {
  app::register_all_components();
  const auto scenes = app::scenes_with_navigation(content_dir);
  // The loop below passes on an empty list, so GamePlay is required by name first.
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "GamePlay"), scenes.end()) << "the house has no navigation mesh";
  for (const auto& scene : scenes) {
    std::string problem;
    EXPECT_TRUE(runtime::navmesh_is_current(content_dir, scene, problem)) << problem;
  }
}

// Each route runs in a freshly opened level 0, so nothing left behind by one walker can affect the
// next.
TEST(ShippedNavigationMeshes, AnAgentWalksBetweenTheHousesRoomsThroughTheirDoorways) {
  app::register_all_components();
  const struct {
    const char* route;
    platform::Vec3 from, to;
  } routes[] = {
      {"hall to cellar, down the corridor", {0, 0, 0}, {0, 0, 21}},
      {"kitchen to jail", {9, 0, 1}, {-7, 0, 13}},
      {"bedroom to nursery", {7, 0, 13}, {-9, 0, -9}},
      {"dining room to living room", {9, 0, -9}, {-9, 0, 1}},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.route);
    support::ShippedLevel shipped(0);
    ASSERT_TRUE(shipped.opened());
    runtime::World& world = shipped.world();
    auto walker = std::make_unique<platform::GameObject>("Walker");
    walker->transform().set_position(r.from);
    // The reference stays good after the walker is moved into the world: the move hands over
    // ownership and leaves the object where it is. The position is set first, so the agent starts
    // its life at the route's first point.
    auto& agent = walker->add_component<platform::NavigationAgent>();
    world.adopt_root(std::move(walker));
    world.step();
    ASSERT_EQ(world.navigation().mesh_scene(), "GamePlay");
    ASSERT_TRUE(agent.set_destination(r.to));
    // The longest route, bedroom to nursery, spans 16 by 22 units, about 27.2 in a straight line,
    // so 20 s demands at least 1.36 units a second, plus whatever the doorways add.
    support::advance_scaled(world, 20.0);
    const platform::Vec3 at = agent.transform().position();
    EXPECT_LT(std::hypot(at.x - r.to.x, at.z - r.to.z), 0.1f) << "stopped at " << at.x << ", " << at.z;
  }
}

TEST(ShippedNavigationMeshes, EveryEnemyWaypointLiesOnTheHousesMesh) {
  support::ShippedLevel shipped(0);
  ASSERT_TRUE(shipped.opened());
  runtime::World& world = shipped.world();
  platform::GameObject* spawns = world.find("EnemySpawnPoints");
  ASSERT_NE(spawns, nullptr);
  std::size_t checked = 0;
  for (std::size_t level = 0; level < spawns->child_count(); ++level) {
    const platform::GameObject& entry = spawns->child(static_cast<std::ptrdiff_t>(level));
    for (std::size_t i = 0; i < entry.child_count(); ++i) {
      const platform::Vec3 p = entry.child(static_cast<std::ptrdiff_t>(i)).transform().position();
      platform::Vec3 nearest;
      // The search distance of 2 is wider than the 0.5 allowed next, so a waypoint 0.6 off to the
      // side fails with its measured distance instead of just not being found. Only x and z count
      // towards the 0.5.
      ASSERT_TRUE(world.navigation().sample_position(p, 2.0f, nearest)) << entry.name() << " waypoint " << i;
      EXPECT_LT(std::hypot(nearest.x - p.x, nearest.z - p.z), 0.5f)
          << entry.name() << " waypoint " << i << " lies " << std::hypot(nearest.x - p.x, nearest.z - p.z)
          << " from the walkable floor";
      ++checked;
    }
  }
  // Without this count, spawn points that had lost their children would pass with nothing checked.
  EXPECT_GT(checked, 10u);
}

TEST(ShippedNavigationMeshes, TheEnemyStandsOnTheMeshAtEveryLevelsHandover) {
  app::register_all_components();
  int hunting = 0;
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    support::ShippedLevel shipped(level);
    ASSERT_TRUE(shipped.opened());
    runtime::World& world = shipped.world();
    world.step_frames(2);
    // Calling the operation by name skips the OK button, so level 0 needs no click through its
    // story. The handover follows one second later, and the 2 s below leave room for it.
    for (auto* ui : world.find_components("UIManager")) platform::call_operation(*ui, "onCloseObjectives");
    world.step_seconds(2.0);
    for (const auto& line : world.log().lines()) {
      EXPECT_EQ(line.text.find("NavigationAgent"), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find("navigation mesh"), std::string::npos) << line.text;
    }
    platform::GameObject* butcher = world.find("Butcher");
    ASSERT_NE(butcher, nullptr);
    auto* agent = butcher->get_component<platform::NavigationAgent>();
    ASSERT_NE(agent, nullptr);
    // This works both ways: a running agent needs a slot, and an agent that is not running, as
    // when its enemy stays switched off, must hold none.
    EXPECT_EQ(agent->engine.slot >= 0, agent->runs()) << "a running enemy's agent is on the mesh";
    if (agent->runs()) ++hunting;
  }
  // The comparison above would also hold if no agent ran at all, so the number of running ones is
  // required too.
  EXPECT_GE(hunting, 7) << "the enemy is in play in most levels once they are handed over";
}

}  // namespace
