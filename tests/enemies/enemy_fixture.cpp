/*
 * Turns an EnemySetup into a JSON scene and opens a game world on it for the enemy tests. scene()
 * takes the flow tests' gameplay scene, edits the player, enemy, spawn points, hands and manager
 * fields in place, and adds dolls, walls and a death camera. The EnemyWorld constructor passes the
 * result to its GameplayWorld and runs one frame. A test then calls activate() before it steps
 * time or moves the player.
 */
#include "enemies/enemy_fixture.h"
#include "support/scene_json.h"

#include <string>

namespace enemy_test {

using nlohmann::json;

namespace {

using support::scene_json::child_named;
using support::scene_json::component_of;
using support::scene_json::object;
using support::scene_json::with_component;

json vec(platform::Vec3 v) { return {v.x, v.y, v.z}; }

json scene(const EnemySetup& s) {
  json scene = flow_test::gameplay_scene();
  json& world = scene["objects"][0];
  json& hud = scene["objects"][1];
  json& managers = scene["objects"][2];

  // The level's waypoints.
  json& entry = child_named(child_named(world, "EnemySpawns"), "Entry" + std::to_string(s.level));
  // Drops whatever children the base scene's entry had, so its points are exactly Point0, Point1
  // and so on, in the setup's order.
  entry["children"] = json::array();
  for (std::size_t i = 0; i < s.waypoints.size(); ++i) {
    json p = object("Point" + std::to_string(i));
    p["position"] = vec(s.waypoints[i]);
    entry["children"].push_back(p);
  }
  child_named(child_named(world, "PlayerSpawn"), "Spawn" + std::to_string(s.level))["position"] = vec(s.player);
  child_named(child_named(world, "PlayerSpawn"), "Spawn" + std::to_string(s.level))["rotation"] = {0, 0, 0};

  // The player: tagged, a kinematic body and a box reaching above the eye.
  json& player = child_named(world, "Player");
  player["tag"] = "Player";
  player = with_component(player, "Rigidbody", {{"isKinematic", false}, {"useGravity", false}});
  // The box spans y 0 to 10 above the player's origin, so a level ray at the enemy's
  // heightMultiplier of 7.51 can hit it.
  player = with_component(player, "BoxCollider", {{"center", {0, 5, 0}}, {"size", {0.8, 10, 0.8}}});

  // The enemy: facing +z, its sphere on "IgnoreRaycast", its body on a child.
  json& butcher = child_named(world, "Butcher");
  butcher["rotation"] = {0, 0, 0};
  butcher["tag"] = "Enemy";
  butcher["layer"] = "IgnoreRaycast";
  component_of(butcher, "Animator")["fields"] = {{"parameters",
                                                  {{"sleep", false},
                                                   {"attack", false},
                                                   {"ready", false},
                                                   {"ReadyToAttack", false},
                                                   {"Investigate", false},
                                                   {"Die", "trigger"}}},
                                                 {"layerWeights", {1, 0, 0}}};
  json slots = json::array();
  // The slots start out null, and their number comes from `slots`, not from the waypoints above;
  // the tests keep the two counts equal.
  for (int i = 0; i < s.slots; ++i) slots.push_back(nullptr);
  component_of(butcher, "EnemySightNew")["fields"]["waypoints"] = slots;
  component_of(butcher, "EnemySightNew")["fields"]["destroyParticles"] = "World/Butcher/Destroy";
  butcher = with_component(butcher, "SphereCollider", {{"isTrigger", true}, {"radius", s.sphere_radius}});
  json body =
      with_component(object("Body"), "CapsuleCollider", {{"center", {0, 1, 0}}, {"radius", 0.5}, {"height", 2}});
  body["tag"] = "Enemy";
  butcher["children"] = {body, object("Destroy", false)};

  // Dolls, each with its animator and a switched-off EnemySightNew.
  json dolls = object("Dolls");
  for (int i = 0; i < 5; ++i) {
    json doll = object("Doll" + std::to_string(i), i == 0);
    doll["tag"] = "Enemy";
    // Doll0 stands at x -20, Doll1 at -23 and Doll4 at -32, clear of the 45 degree left ray, which
    // is at x -10 when z is 10.
    doll["position"] = {-20.0 - 3 * i, 0, 10};
    doll = with_component(doll, "Animator", {{"parameters", {{"Die", "trigger"}}}, {"layerWeights", {1, 0, 0}}});
    doll["components"].push_back({{"class", "EnemySightNew"}, {"enabled", false}});
    doll = with_component(doll, "CapsuleCollider", {{"center", {0, 0.5, 0}}, {"radius", 0.3}, {"height", 1}});
    dolls["children"].push_back(doll);
  }
  // Appending may reallocate World's children and leave `player` and `butcher` dangling, so both
  // are finished before this point and Hands is looked up after it.
  world["children"].push_back(dolls);
  world["children"].push_back(object("Puff", false));
  for (const json& extra : s.extra) world["children"].push_back(extra);

  // The spray can (hand 1: an animator and its effect as child 2) and the hammer (hand 9).
  json& hands = child_named(world, "Hands");
  json& can = hands["children"][1];
  can = with_component(can, "Animator", {{"parameters", {{"spray", false}}}});
  can["children"] = {object("Can"), object("Nozzle"), object("Effect", false)};

  json camera = with_component(object("DeathCamera"), "Camera");
  camera["components"].push_back({{"class", "cameraMove"}, {"enabled", false}});
  hud["children"].push_back(camera);

  json& gm = component_of(managers, "GameManager")["fields"];
  // These are scene paths, so they must follow any renaming of the objects built above.
  gm["AIDolls"] = "World/Dolls";
  gm["hideParticles"] = "World/Puff";
  gm["deadCamera"] = "HUD/DeathCamera";
  return scene;
}

}  // namespace

// The counter runs on through all tests of one process, so a wall's name depends on what was built
// before it.
json wall(platform::Vec3 at, platform::Vec3 size) {
  static int walls = 0;  // sibling names must differ
  json w = with_component(object("Wall" + std::to_string(walls++)), "BoxCollider", {{"size", vec(size)}});
  w["position"] = vec(at);
  return w;
}

EnemyWorld::EnemyWorld(const EnemySetup& setup) : g(setup.level, 9, scene(setup)) { g.world().step(); }

// The player goes on first, so it is already active when the enemy's activation runs.
void EnemyWorld::activate() {
  player().set_active(true);
  enemy().set_active(true);
}

void EnemyWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) g.world().step();
}

void EnemyWorld::move_player(platform::Vec3 p) {
  player().transform().set_position(p);
  step();
}

}  // namespace enemy_test
