#pragma once
// Registers the enemy and companion component classes.

namespace game {
void register_enemies_components();
}
