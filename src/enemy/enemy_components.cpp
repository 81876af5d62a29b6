/*
 * Makes the enemy, its timer and the classes for weapons and hits known to the platform's registry
 * by name.
 */
#include "enemy/enemy_components.h"

#include "enemy/CheckParticleCol.h"
#include "enemy/EnemyAttackHit.h"
#include "enemy/EnemySightNew.h"
#include "enemy/MyTimer.h"
#include "enemy/hammerHit.h"
#include "enemy/spray.h"
#include "enemy/sprayNew.h"
#include "platform/registry.h"

namespace game {

void register_enemy_components() {
  platform::Registry& r = platform::registry();
  // EnemySightNew is added first and stands for the whole group: once it is found, a repeated call
  // adds nothing.
  if (r.find("EnemySightNew") != nullptr) return;
  r.add<EnemySightNew>("EnemySightNew");
  r.add<MyTimer>("MyTimer");
  r.add<EnemyAttackHit>("EnemyAttackHit");
  r.add<sprayNew>("sprayNew");
  r.add<CheckParticleCol>("CheckParticleCol");
  r.add<spray>("spray");
  r.add<hammerHit>("hammerHit");
}

}  // namespace game
