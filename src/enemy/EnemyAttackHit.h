#pragma once
// Carries the enemy's attack blow out of its animator: the attack state's
// event calls `attackHit` on the enemy's own object, and the scene binds what
// the blow reaches (the player's damage death), wherever that sits.

#include "platform/registry.h"
#include "platform/scene_event.h"

namespace game {

class EnemyAttackHit : public platform::Component {
 public:
  platform::SceneEvent onAttackHit;

  void attackHit();
  static void describe(platform::ClassBuilder<EnemyAttackHit>& c);
};

}  // namespace game
