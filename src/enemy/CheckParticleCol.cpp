#include "enemy/CheckParticleCol.h"

#include "flow/GameManager.h"

namespace game {

void CheckParticleCol::on_start() { anim = GameManager::instance->butcher->get_component<platform::Animator>(); }

void CheckParticleCol::on_particle_hit(platform::GameObject& other) { GameManager::instance->EnemyDie(&other); }

void CheckParticleCol::describe(platform::ClassBuilder<CheckParticleCol>& c) {
  c.field("anim", &CheckParticleCol::anim);
}

}  // namespace game
