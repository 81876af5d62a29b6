#pragma once
// Registers the player (props, keys, doors) component classes.

namespace game {
void register_player_components();
}
