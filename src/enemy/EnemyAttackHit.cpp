/*
 * Turns a call to the attackHit operation into a scene event, so the bindings alone decide what a
 * blow does.
 */
#include "enemy/EnemyAttackHit.h"

namespace game {

void EnemyAttackHit::attackHit() { onAttackHit.invoke(); }

void EnemyAttackHit::describe(platform::ClassBuilder<EnemyAttackHit>& c) {
  c.summary("Carries the enemy's attack blow from its animator to the scene's bindings");
  c.field("onAttackHit", &EnemyAttackHit::onAttackHit).operation("attackHit", &EnemyAttackHit::attackHit);
}

}  // namespace game
