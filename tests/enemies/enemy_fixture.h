#pragma once
// The in-level fixture of the flow tests, with what the enemy and the dolls
// need on top: a player with a kinematic body tall enough for the enemy's eye,
// the enemy's sphere, body and parts, the death camera, five dolls, the puff,
// the spray can and the hammer. Levels' waypoints are chosen per test.

#include <nlohmann/json.hpp>
#include <vector>

#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "flow/gameplay_fixture.h"
#include "platform/math.h"

namespace enemy_test {

struct EnemySetup {
  int level = 1;
  /// Waypoints of the level's spawn entry; the enemy starts at the first.
  std::vector<platform::Vec3> waypoints{{0, 0, 0}, {30, 0, 0}};
  int slots = 2;                     // length of the enemy's `waypoints`
  platform::Vec3 player{0, 0, -40};  // the player's start, far behind the enemy
  float sphere_radius = 4.0f;
  /// Extra objects under World (walls, props).
  nlohmann::json extra = nlohmann::json::array();
};

/// A solid wall box (static collider) at `at` of `size`.
nlohmann::json wall(platform::Vec3 at, platform::Vec3 size);

class EnemyWorld {
 public:
  explicit EnemyWorld(const EnemySetup& setup = {});

  runtime::World& world() { return g.world(); }
  platform::GameObject& object(const std::string& path) { return g.object(path); }
  game::GameManager& gm() { return *game::GameManager::instance; }
  platform::GameObject& enemy() { return *gm().butcher; }
  game::EnemySightNew& sight() { return enemy().need_component<game::EnemySightNew>(); }
  platform::GameObject& player() { return *gm().player; }
  /// Switches the enemy (and the player) on, as the handover does.
  void activate();
  void step(int frames = 1);
  void advance(double seconds) { g.advance_scaled(seconds); }
  /// Puts the player at `p` and runs one frame (the physics sees it there).
  void move_player(platform::Vec3 p);
  bool log_contains(const std::string& text) const { return g.log_contains(text); }

  flow_test::GameplayWorld g;
};

}  // namespace enemy_test
