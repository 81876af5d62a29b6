#pragma once
// Registers the player's look, gaze, on-screen buttons and death.

namespace game {
void register_player_components();
}
