/*
 * Hands each particle hit on to the game manager, which decides what it means.
 */
#include "enemy/CheckParticleCol.h"

#include "flow/GameManager.h"

namespace game {

// GameManager::instance and its butcher must be set before this component starts, as both are
// dereferenced here.
void CheckParticleCol::on_start() { anim = GameManager::instance->butcher->get_component<platform::Animator>(); }

void CheckParticleCol::on_particle_hit(platform::GameObject& other) { GameManager::instance->EnemyDie(&other); }

void CheckParticleCol::describe(platform::ClassBuilder<CheckParticleCol>& c) {
  c.summary("The spray's particles: what they hit is defeated (the enemy, a doll in levels 6 and 7)");
  c.field("anim", &CheckParticleCol::anim);
}

}  // namespace game
