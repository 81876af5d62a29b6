// The cat and the follower: the eating check's distance, the walk along a
// chain of waypoint volumes to a food spot and on after the meal, who the
// volumes react to, and the follower's ray (at its limit, behind a wall,
// into open space, while paused).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cat/AICompanion.h"
#include "cat/CatMovement.h"
#include "cat/cat_components.h"
#include "cat/eatfood.h"
#include "flow/UIManager.h"
#include "platform/animator.h"
#include "platform/colliders.h"
#include "platform/navigation_agent.h"
#include "player/player_fixture.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"
#include "support/world_fixture.h"

namespace {

using nlohmann::json;
using platform::Vec3;

json object(const std::string& name, Vec3 at, json components = json::array(), bool active = true) {
  json o = {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", std::move(components)}};
  if (!active) o["active"] = false;
  return o;
}
json component(const std::string& cls, json fields = json::object()) {
  return {{"class", cls}, {"fields", std::move(fields)}};
}
json trigger_box(float size) {
  return component("BoxCollider", {{"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {size, 2, size}}});
}
json scene_of(json objects) { return {{"format", 1}, {"name", "CatHouse"}, {"objects", std::move(objects)}}; }

// The cat as the house has it: its agent, its animator, a small trigger
// sphere tagged "Cat".
json cat(Vec3 at, bool alive = true, json agent_fields = json::object()) {
  json o = object("Cat", at,
                  {component("Animator", {{"parameters", {{"eat", false}, {"run", false}}}}),
                   component("CatMovement", {{"target", "Goal"}, {"alive", alive}}),
                   component("SphereCollider", {{"isTrigger", true}, {"center", {0, 0.3, 0}}, {"radius", 0.3}})});
  if (!agent_fields.is_null()) o["components"].push_back(component("NavigationAgent", std::move(agent_fields)));
  o["tag"] = "Cat";
  return o;
}

class CatWorld {
 public:
  CatWorld() { game::register_cat_components(); }

  /// Writes the scene, bakes its navigation mesh when it has a floor, opens it.
  void open(const json& scene, bool bake = false) {
    f.write_scene("CatHouse", scene.dump());
    if (bake) {
      runtime::SceneLoadResult loaded = runtime::load_scene(f.world().content_dir(), "CatHouse");
      ASSERT_TRUE(loaded.ok()) << loaded.error_text();
      runtime::NavMeshBake mesh;
      std::string error;
      ASSERT_TRUE(runtime::bake_navmesh(runtime::collect_nav_geometry(loaded.scene->roots), {}, mesh, error)) << error;
      ASSERT_TRUE(runtime::write_navmesh_file(runtime::navmesh_file(f.world().content_dir(), "CatHouse"), mesh, error))
          << error;
    }
    ASSERT_TRUE(f.world().open_scene("CatHouse")) << testing::PrintToString(f.log_lines());
  }
  platform::GameObject& object(const std::string& path) { return f.object(path); }
  bool eats() { return f.component<platform::Animator>("Cat").get_bool("eat"); }
  Vec3 position(const std::string& path) { return object(path).transform().position(); }

  support::WorldFixture f;
};

struct EatingCase {
  const char* name;
  float distance;  // from the cat to its goal
  bool alive;
  bool eats;
  bool checking;  // the check is still running afterwards
};

TEST(CatEatingCheck, EatsOnlyStrictlyCloserThanTwoUnitsAndOnlyWhileAlive) {
  const std::vector<EatingCase> cases = {
      {"at 1.99", 1.99f, true, true, true},
      {"at 2.0", 2.0f, true, false, true},
      {"far off", 6.0f, true, false, true},
      {"not alive, at the goal", 0.0f, false, false, false},
  };
  for (const EatingCase& c : cases) {
    SCOPED_TRACE(c.name);
    CatWorld w;
    w.open(scene_of({cat({0, 0, 0}, c.alive, nullptr), object("Goal", {c.distance, 0, 0})}));
    w.f.world().step();
    game::CatMovement& movement = w.f.component<game::CatMovement>("Cat");
    ASSERT_EQ(game::CatMovement::instance.get(), &movement);
    movement.moveCat();
    w.f.world().step_frames(3);
    EXPECT_EQ(w.eats(), c.eats);
    EXPECT_EQ(movement.routine_count(), c.checking ? 1u : 0u);
  }
}

TEST(CatEatingCheck, NeverClearsEatAndEndsOnceAliveTurnsFalse) {
  CatWorld w;
  w.open(scene_of({cat({0, 0, 0}, true, nullptr), object("Goal", {1, 0, 0})}));
  w.f.world().step();
  game::CatMovement& movement = w.f.component<game::CatMovement>("Cat");
  movement.moveCat();
  w.f.world().step();
  ASSERT_TRUE(w.eats());
  w.object("Goal").transform().set_position({9, 0, 0});
  w.f.world().step_frames(3);
  EXPECT_TRUE(w.eats());
  movement.aliveFlag = false;
  w.f.world().step_frames(2);
  EXPECT_EQ(movement.routine_count(), 0u);
}

// A 20 x 20 floor. The cat starts inside Waypoint0, whose volume sends it to
// Waypoint1 (switched off until then), whose volume sends it to the food
// spot, whose meal sends it on to Rest.
json chain_scene() {
  json floor = object("Floor", {0, -0.1f, 0}, {component("BoxCollider", {{"size", {20, 0.2, 20}}})});
  json w0 = object("Waypoint0", {-6, 0, -6}, {trigger_box(1), component("moveto", {{"target", "Waypoint1"}})});
  json w1 = object("Waypoint1", {6, 0, -6}, {trigger_box(1), component("moveto", {{"target", "Food"}})}, false);
  json food = object("Food", {6, 0, 6}, {trigger_box(1), component("eatfood", {{"target", "Rest"}})}, false);
  return scene_of({floor, cat({-6, 0, -6}, true, {{"speed", 4.0}, {"radius", 0.3}}), w0, w1, food,
                   object("Rest", {-6, 0, 6}), object("Goal", {0, 0, 9})});
}

TEST(CatWalk, FollowsTheWaypointChainEatsForTenScaledSecondsThenWalksOn) {
  CatWorld w;
  w.open(chain_scene(), true);
  platform::NavigationAgent& agent = w.f.component<platform::NavigationAgent>("Cat");
  w.f.world().step_frames(3);
  EXPECT_TRUE(w.object("Waypoint1").active_self());
  EXPECT_FALSE(w.object("Food").active_self());
  EXPECT_EQ(agent.destination, (Vec3{6, 0, -6}));

  // Walks there; its arrival switches on the food spot and sends it on.
  w.f.world().step_seconds(5.0);
  EXPECT_TRUE(w.object("Food").active_self());
  EXPECT_EQ(agent.destination, (Vec3{6, 0, 6}));
  for (int frame = 0; frame < 600 && !w.eats(); ++frame) w.f.world().step();
  ASSERT_TRUE(w.eats()) << "the cat never reached the food spot";
  EXPECT_LT(platform::distance(w.position("Cat"), {6, 0, 6}), 1.0f);
  const double meal_began = w.f.world().clock().time();

  // A pause holds the meal: no scaled time passes.
  w.f.world().clock().set_time_scale(0);
  w.f.world().step_frames(120);
  EXPECT_TRUE(w.eats());
  EXPECT_EQ(agent.destination, (Vec3{6, 0, 6}));
  w.f.world().clock().set_time_scale(1);

  support::advance_scaled(w.f.world(), 9.5 - (w.f.world().clock().time() - meal_began));
  EXPECT_TRUE(w.eats());
  support::advance_scaled(w.f.world(), 0.6);
  EXPECT_FALSE(w.eats());
  EXPECT_EQ(agent.destination, (Vec3{-6, 0, 6}));
  w.f.world().step_seconds(5.0);
  EXPECT_LT(platform::distance(w.position("Cat"), {-6, 0, 6}), 0.3f);
  EXPECT_EQ(w.f.log_count("MissingReference"), 0u);
}

struct VisitorCase {
  const char* tag;
  bool counts;
};

// Volumes judge who enters by the tag of the entering collider's object.
TEST(CatVolumes, TheWaypointAndTheFoodSpotReactToTheCatAloneTheOpenSpotAlsoToThePlayer) {
  const std::vector<VisitorCase> cases = {{"Cat", true}, {"Player", false}, {"Enemy", false}, {"", false}};
  for (const VisitorCase& c : cases) {
    SCOPED_TRACE(std::string("tag '") + c.tag + "'");
    CatWorld w;
    json visitor = object("Visitor", {0, 0, 30}, {component("SphereCollider", {{"isTrigger", true}, {"radius", 0.3}})});
    if (*c.tag != 0) visitor["tag"] = c.tag;
    json scene = scene_of({cat({0, 0, -30}, true, json::object()), visitor,
                           object("Waypoint", {0, 0, 0}, {trigger_box(1), component("moveto", {{"target", "Next"}})}),
                           object("Next", {0, 0, 5}, json::array(), false),
                           object("Food", {10, 0, 0}, {trigger_box(1), component("eatfood", {{"target", "Next"}})}),
                           object("Goal", {0, 0, 9})});
    w.open(scene);
    w.f.world().step_frames(2);
    w.object("Visitor").transform().set_position({0, 0.5f, 0});
    w.f.world().step_frames(3);
    EXPECT_EQ(w.object("Next").active_self(), c.counts);
    w.object("Visitor").transform().set_position({10, 0.5f, 0});
    w.f.world().step_frames(3);
    EXPECT_EQ(w.eats(), c.counts);
    EXPECT_EQ(w.f.component<game::eatfood>("Food").routine_count(), c.counts ? 1u : 0u);
  }
}

TEST(CatVolumes, TheOpenSpotRaisesTheOpenButtonForTheCatAndThePlayerAlike) {
  const std::vector<VisitorCase> cases = {{"Cat", true}, {"Player", true}, {"pickUps", false}};
  for (const VisitorCase& c : cases) {
    SCOPED_TRACE(c.tag);
    json scene = player_test::player_scene();
    json spot = player_test::with_component(player_test::object("OpenSpot"), "moveto1");
    spot["position"] = {40, 0, 40};
    spot = player_test::with_component(spot, "BoxCollider", {{"isTrigger", true}, {"size", {1, 2, 1}}});
    player_test::add_to_level(scene, 0, spot);
    json visitor = player_test::with_component(player_test::object("Visitor"), "SphereCollider",
                                               {{"isTrigger", true}, {"radius", 0.3}});
    visitor["tag"] = c.tag;
    visitor["position"] = {40, 0, 60};
    player_test::add_to_level(scene, 0, visitor);
    flow_test::GameplayWorld g(0, 0, scene);
    g.world().step_frames(2);
    platform::GameObject& button = *game::UIManager::instance->openBtn;
    button.set_active(false);
    g.object("World/Levels/Level0/Visitor").transform().set_position({40, 0, 40});
    g.world().step_frames(3);
    EXPECT_EQ(button.active_self(), c.counts);
    // It never lowers the button again, also not when the visitor leaves.
    g.object("World/Levels/Level0/Visitor").transform().set_position({40, 0, 60});
    g.world().step_frames(3);
    EXPECT_EQ(button.active_self(), c.counts);
  }
}

// The follower at the origin faces the player along +z; the player's box of
// size 1 has its near face half a unit before the player's position.
struct FollowerCase {
  const char* name;
  Vec3 player;        // the player's position
  bool player_solid;  // the player has a box of size 1 the ray can hit
  float wall_at;      // a wall's near face along +z, or 0 for none
  float time_scale;
  float distance;  // the expected targetDistance (-1: unchanged from 0, nothing hit)
  bool run, idle;  // the animator afterwards
  bool moves;      // by 15 units/s times the frame
};

TEST(Follower, RunsAtAndBeyondTheAllowedDistanceMeasuredToWhateverTheRayMeetsFirst) {
  const std::vector<FollowerCase> cases = {
      {"player exactly at allowedDistance", {0, 0, 5.5f}, true, 0, 1, 5.0f, true, false, true},
      {"player just inside allowedDistance", {0, 0, 5.4f}, true, 0, 1, 4.9f, false, true, false},
      {"player far off", {0, 0, 20.5f}, true, 0, 1, 20.0f, true, false, true},
      {"player far off behind a near wall", {0, 0, 20.5f}, true, 3.0f, 1, 3.0f, false, true, false},
      {"nothing hit: open space", {0, 0, 20}, false, 0, 1, -1, false, false, false},
      {"paused: runs on the spot", {0, 0, 20.5f}, true, 0, 0, 20.0f, true, false, false},
  };
  for (const FollowerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CatWorld w;
    json player = object("Player", c.player);
    if (c.player_solid) player["components"].push_back(component("BoxCollider", {{"size", {1, 1, 1}}}));
    json objects = {player, object("Follower", {0, 0, 0},
                                   {component("Animator", {{"parameters", {{"run", false}, {"Idle", false}}}}),
                                    component("AICompanion", {{"ThePlayer", "Player"}})})};
    if (c.wall_at > 0) {
      objects.push_back(object("Wall", {0, 0, c.wall_at + 0.1f}, {component("BoxCollider", {{"size", {4, 4, 0.2}}})}));
    }
    w.open(scene_of(objects));
    w.f.world().clock().set_time_scale(c.time_scale);
    w.f.world().step();
    game::AICompanion& follower = w.f.component<game::AICompanion>("Follower");
    const platform::Animator& anim = w.f.component<platform::Animator>("Follower");
    if (c.distance < 0) {
      EXPECT_EQ(follower.targetDistance, 0.0f);
    } else {
      EXPECT_NEAR(follower.targetDistance, c.distance, 1e-4f);
    }
    EXPECT_EQ(anim.get_bool("run"), c.run);
    EXPECT_EQ(anim.get_bool("Idle"), c.idle);
    EXPECT_EQ(follower.followSpeed, c.run ? 15.0f : 0.0f);
    // One frame's move: 15 units/s times the frame.
    const float moved = w.position("Follower").z;
    if (c.moves) {
      EXPECT_NEAR(moved, 15.0f * w.f.world().clock().delta_time(), 1e-4f);
    } else {
      EXPECT_EQ(moved, 0.0f);
    }
  }
}

TEST(Follower, KeepsItsLastAnimationAndPlaceOnAFrameWhoseRayMeetsNothing) {
  CatWorld w;
  json objects = {object("Player", {0, 0, 20.5f}, {component("BoxCollider", {{"size", {1, 1, 1}}})}),
                  object("Follower", {0, 0, 0},
                         {component("Animator", {{"parameters", {{"run", false}, {"Idle", false}}}}),
                          component("AICompanion", {{"ThePlayer", "Player"}})})};
  w.open(scene_of(objects));
  w.f.world().step();
  game::AICompanion& follower = w.f.component<game::AICompanion>("Follower");
  ASSERT_TRUE(w.f.component<platform::Animator>("Follower").get_bool("run"));
  const float measured = follower.targetDistance;
  const Vec3 at = w.position("Follower");
  ASSERT_GT(at.z, 0.0f);
  // The player's box goes: the ray now meets open space.
  w.f.component<platform::BoxCollider>("Player").set_enabled(false);
  w.f.world().step_frames(3);
  EXPECT_TRUE(w.f.component<platform::Animator>("Follower").get_bool("run"));
  EXPECT_FALSE(w.f.component<platform::Animator>("Follower").get_bool("Idle"));
  EXPECT_EQ(follower.targetDistance, measured);
  EXPECT_EQ(w.position("Follower"), at);
}

TEST(Follower, TurnsToFaceThePlayerEvenWhilePausedAndNeverRunsPastIt) {
  CatWorld w;
  json objects = {object("Player", {6, 0, 8}, {component("BoxCollider", {{"size", {1, 1, 1}}})}),
                  object("Follower", {0, 0, 0},
                         {component("Animator", {{"parameters", {{"run", false}, {"Idle", false}}}}),
                          component("AICompanion", {{"ThePlayer", "Player"}, {"allowedDistance", 0.1}})})};
  w.open(scene_of(objects));
  w.f.world().clock().set_time_scale(0);
  w.f.world().step();
  const Vec3 forward = w.object("Follower").transform().forward();
  EXPECT_NEAR(forward.x, 0.6f, 1e-4f);
  EXPECT_NEAR(forward.z, 0.8f, 1e-4f);
  EXPECT_EQ(w.position("Follower"), (Vec3{0, 0, 0}));
  w.f.world().clock().set_time_scale(1);
  // 10 units at 15 units/s: it comes up to the player's box and stops there,
  // never going past the player.
  w.f.world().step_seconds(2.0);
  const Vec3 at = w.position("Follower");
  EXPECT_LT(platform::distance(at, {6, 0, 8}), 1.0f);
  EXPECT_LE(glm::length(at), 10.0f);
}

}  // namespace
