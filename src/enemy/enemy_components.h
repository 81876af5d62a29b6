#pragma once
// Registers the enemy, its countdown, its attack and its defeat by spray and hammer.

namespace game {
void register_enemy_components();
}
