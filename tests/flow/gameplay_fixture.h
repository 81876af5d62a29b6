#pragma once
// A small in-level scene with every object the game manager and the HUD
// manager hold, written to a temporary content folder so that scene loads
// by name work, and a world to run it in.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/world.h"

namespace flow_test {

/// The in-level scene as JSON; `tweak` may edit it before it is written.
nlohmann::json gameplay_scene();
/// A scene that holds nothing but a marker object (stands in for the menus).
nlohmann::json marker_scene(const std::string& name);

class GameplayWorld {
 public:
  /// Writes the scenes, sets the preferences and opens "GamePlay".
  explicit GameplayWorld(int current_level, int unlocked_level = 0, const nlohmann::json& scene = gameplay_scene());
  ~GameplayWorld();

  runtime::World& world() { return *world_; }
  platform::GameObject& object(const std::string& path);
  bool active(const std::string& path) { return object(path).active_in_hierarchy(); }
  int pref(const char* key) { return world_->preferences().get_int(key); }
  std::size_t ads_of_kind(const std::string& kind) const;
  bool log_contains(const std::string& text) const;
  /// Steps frames until `seconds` of scaled time have passed since now.
  void advance_scaled(double seconds);

 private:
  std::filesystem::path dir_;
  std::unique_ptr<runtime::World> world_;
};

}  // namespace flow_test
