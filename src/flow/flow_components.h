#pragma once
// Registers the game-flow component classes (manager, HUD, menus, fade, splash).

namespace game {
void register_flow_components();
}
