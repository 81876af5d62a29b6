#pragma once
// The in-level test scene with what the player's components need on top of
// the flow's: the context buttons and bar, the overlays, the guide arrow's
// pointing component, the death camera, the ragdoll, the treasure box, and a
// helper to put level content (keys, doors, props) under a level.

#include <nlohmann/json.hpp>
#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "flow/gameplay_fixture.h"

namespace player_test {

using nlohmann::json;

json object(const std::string& name, bool active = true);
json with_component(json o, const std::string& cls, json fields = json::object());
json animator(json parameters);
json bind(const std::string& target, const std::string& cls, const std::string& op);

/// The in-level scene of the flow tests, extended for the player.
json player_scene();
/// Appends `child` under "World/Levels/Level<level>" of `scene`.
void add_to_level(json& scene, int level, json child);
/// Appends `child` at the root object named `root` ("World", "HUD", "Managers").
void add_to_root(json& scene, const std::string& root, json child);

/// The running level's single instances, once the scene is open.
inline game::GameManager& manager() { return *game::GameManager::instance; }
inline game::UIManager& hud() { return *game::UIManager::instance; }

}  // namespace player_test
