#pragma once
// The in-level fixture scene with a launcher in the played level's content:
// two projectiles (off until launched) and their launch points, the player's
// body tagged "Player" holding the head the projectiles fly at, a wall that
// tests can put in their way, the blood overlay, and the enemy's
// investigation sphere, on the player's fixture scene (overlays, ragdoll,
// death camera) with a damage death component that starts with the level.

#include <nlohmann/json.hpp>
#include <string>

#include "flow/gameplay_fixture.h"
#include "platform/colliders.h"

namespace hazards_test {

/// Where the projectiles are launched from, and where the head is: near
/// enough that a flight (under a second) ends before the next draw can put
/// the projectile back at its launch point.
inline constexpr platform::Vec3 launch_point[2] = {{-2, 1.6f, 0}, {2, 1.6f, 0}};
inline constexpr platform::Vec3 head_position{0, 1.6f, 4};
inline constexpr float projectile_speed = 5.0f;

/// The fixture scene for playing `level`, with the launcher in that level's
/// content. `projectile_components` are the components of each projectile
/// besides its body and trigger (by default its Bullet).
nlohmann::json hazards_scene(int level, const nlohmann::json& projectile_components);
nlohmann::json bullet_components();

class HazardsWorld : public flow_test::GameplayWorld {
 public:
  explicit HazardsWorld(int level) : HazardsWorld(level, hazards_scene(level, bullet_components())) {}
  HazardsWorld(int level, const nlohmann::json& scene) : flow_test::GameplayWorld(level, level, scene), level_(level) {}

  std::string launcher_path() const { return "World/Levels/Level" + std::to_string(level_) + "/Launcher"; }
  platform::GameObject& projectile(int i) { return object(launcher_path() + "/Projectiles/P" + std::to_string(i)); }
  platform::Collider& player_body() { return object("World/PlayerBody").need_component<platform::BoxCollider>(); }
  platform::Collider& wall() { return object("World/Wall").need_component<platform::BoxCollider>(); }
  platform::GameObject& blood() { return object("HUD/Blood"); }
  /// Steps until the launcher has started (the level content comes on at the
  /// game manager's start, the launcher starts in the frame after); returns
  /// the scaled time of its start.
  double start_launcher();

 private:
  int level_;
};

}  // namespace hazards_test
