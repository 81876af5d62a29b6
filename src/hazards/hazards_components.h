#pragma once
// Registers the hazards, the projectiles and their damage.

namespace game {
void register_hazards_components();
}
