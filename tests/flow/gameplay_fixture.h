#pragma once
// A small in-level scene with every object the game manager and the HUD
// manager hold, written to the fixture's scratch content folder so that
// scene loads by name work, and a world to run it in.

#include <nlohmann/json.hpp>
#include <string>

#include "runtime/world.h"
#include "support/world_fixture.h"

namespace flow_test {

/// The in-level scene as JSON, for a test to edit before handing it to
/// GameplayWorld.
nlohmann::json gameplay_scene();
/// A scene that holds nothing but a marker object (stands in for the menus).
nlohmann::json marker_scene(const std::string& name);

class GameplayWorld {
 public:
  /// Writes the scenes, sets the preferences and opens "GamePlay".
  explicit GameplayWorld(int current_level, int unlocked_level = 0, const nlohmann::json& scene = gameplay_scene());

  runtime::World& world() { return fixture_.world(); }
  platform::GameObject& object(const std::string& path) { return fixture_.object(path); }
  bool active(const std::string& path) { return object(path).active_in_hierarchy(); }
  int pref(const char* key) { return world().preferences().get_int(key); }
  bool log_contains(const std::string& text) const;
  /// Steps frames until `seconds` of scaled time have passed since now.
  void advance_scaled(double seconds);

 private:
  support::WorldFixture fixture_;
};

}  // namespace flow_test
