/*
 * Builds the scene the hazard tests play in, as JSON, and steps a world until its launcher is
 * running. The player's scene is taken as the base, and the launcher, the player's body, the head,
 * the wall and the damage death are added to it by path. Those paths must match the object names
 * given here, because references between objects are plain strings.
 */
#include "hazards/hazards_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hazards/AttackObjects.h"
#include "player/player_fixture.h"
#include "support/scene_json.h"

namespace hazards_test {

using nlohmann::json;

namespace {

using support::scene_json::child_named;
using support::scene_json::component_of;
using support::scene_json::object;
using support::scene_json::with_component;

json vec(platform::Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

json bullet_components() {
  return json::array({{{"class", "Bullet"}, {"fields", {{"moveSpeed", projectile_speed}, {"bulletRB", "."}}}}});
}

json hazards_scene(int level, const json& projectile_components) {
  json scene = player_test::player_scene();
  // Both references point into the top-level array, so nothing may be appended to that array while
  // they are in use.
  json& world = scene["objects"][0];
  json& managers = scene["objects"][2];

  const std::string content = "World/Levels/Level" + std::to_string(level);
  json projectiles = object("Projectiles");
  json points = object("Points");
  json point_refs = json::array();
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    json p = object("P" + n, false);
    p["position"] = vec(launch_point[i]);
    p = with_component(p, "Rigidbody", {{"useGravity", false}});
    p = with_component(p, "SphereCollider", {{"isTrigger", true}, {"radius", 0.2}});
    for (const json& c : projectile_components) {
      json bound = c;
      // A "." stands for the projectile's own body and becomes its full path, such as
      // World/Levels/Level9/Launcher/Projectiles/P1. The change is made on a copy, so the next
      // projectile still finds the ".".
      if (bound.contains("fields") && bound["fields"].value("bulletRB", "") == ".") {
        bound["fields"]["bulletRB"] = content + "/Launcher/Projectiles/P" + n;
      }
      p["components"].push_back(bound);
    }
    projectiles["children"].push_back(p);
    json point = object("Point" + n);
    point["position"] = vec(launch_point[i]);
    points["children"].push_back(point);
    // Kept in the same order as the projectiles, so that entry i is the launch point of child i.
    point_refs.push_back(content + "/Launcher/Points/Point" + n);
  }
  json launcher = with_component(object("Launcher"), "AttackObjects",
                                 {{"AttackingObjects", content + "/Launcher/Projectiles"}, {"positions", point_refs}});
  launcher["children"] = {projectiles, points};
  child_named(child_named(world, "Levels"), "Level" + std::to_string(level))["children"].push_back(launcher);

  // The player's body, standing around the head; a wall across the way,
  // switched off until a test needs it.
  json body = with_component(object("PlayerBody"), "BoxCollider", {{"size", {1, 2, 1}}});
  body["tag"] = "Player";
  // The centre is at 1.6 - 0.6 = 1.0, so the box of height 2 spans 0 to 2 with the head inside.
  body["position"] = {head_position.x, head_position.y - 0.6, head_position.z};
  json head = object("Head");
  head["position"] = vec(head_position);
  json wall = with_component(object("Wall", false), "BoxCollider", {{"size", {10, 4, 0.2}}});
  // Halfway between the launch points at z 0 and the head at z 4, where both courses cross.
  wall["position"] = {0, 1, 2};
  world["children"].push_back(body);
  world["children"].push_back(head);
  world["children"].push_back(wall);

  // The enemy's investigation sphere.
  json& butcher = child_named(world, "Butcher");
  // Appending to the world's children can move them, so this reference is taken after the appends
  // above.
  butcher = with_component(butcher, "SphereCollider", {{"isTrigger", true}, {"radius", 4}});
  butcher["position"] = {0, 0, -30};

  // The damage death: its component, and the body it pins.
  json& player = child_named(world, "Player");
  player = with_component(player, "Rigidbody", {{"useGravity", false}});
  json killer = with_component(object("Killer"), "PlayerDamage");
  killer = with_component(killer, "AudioSource", {{"clip", {{"name", "hit"}, {"length", 0.5}}}});
  world["children"].push_back(killer);

  component_of(managers, "GameManager")["fields"]["head"] = "World/Head";
  return scene;
}

double HazardsWorld::start_launcher() {
  auto& launcher = object(launcher_path()).need_component<game::AttackObjects>();
  // Bounded, so a launcher that never starts fails the expectation instead of hanging the test.
  for (int i = 0; i < 5 && !launcher.started(); ++i) world().step();
  EXPECT_TRUE(launcher.started());
  return world().clock().time();  // a frame's clock reads its end
}

}  // namespace hazards_test
