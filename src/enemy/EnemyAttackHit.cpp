#include "enemy/EnemyAttackHit.h"

namespace game {

void EnemyAttackHit::attackHit() { onAttackHit.invoke(); }

void EnemyAttackHit::describe(platform::ClassBuilder<EnemyAttackHit>& c) {
  c.field("onAttackHit", &EnemyAttackHit::onAttackHit).operation("attackHit", &EnemyAttackHit::attackHit);
}

}  // namespace game
