#pragma once
// The in-level fixture scene with the guidance pieces on it: the information
// line with its bulbs, an information zone, bodies to walk into it, the
// objectives panel's line component, a secret note, the level timer and a
// help text. Zones are driven by calling their trigger hooks directly.

#include <nlohmann/json.hpp>
#include <string>

#include "flow/gameplay_fixture.h"
#include "platform/colliders.h"

namespace guidance_test {

/// The opening objective line of level i in the fixture.
std::string opening_line(int level);
/// The information line of level i in the fixture.
std::string information_line(int level);

/// The fixture scene; the zone's enter and exit events note "entered" and
/// "left" in World/EventLog's help text (by typing it there).
nlohmann::json guidance_scene();

class GuidanceWorld : public flow_test::GameplayWorld {
 public:
  explicit GuidanceWorld(int level, const nlohmann::json& scene = guidance_scene())
      : flow_test::GameplayWorld(level, level, scene) {}

  /// The collider of the player's body, tagged "Player".
  platform::Collider& player_body() { return object("World/PlayerBody").need_component<platform::BoxCollider>(); }
  /// A collider of another tag ("Cat").
  platform::Collider& cat_body() { return object("World/CatBody").need_component<platform::SphereCollider>(); }
  std::string& info_text();
  void enter_zone(platform::Collider& body);
  void leave_zone(platform::Collider& body);
  /// Runs the frames of the opening and clicks OK; the handover is done when this returns.
  void hand_over();
};

}  // namespace guidance_test
